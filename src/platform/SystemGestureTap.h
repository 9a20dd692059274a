#pragma once

namespace tb {

// A tap on the system's own trackpad gesture events (rotate, magnify, swipe and their begin
// and end), installed while the pinch detector runs. It passes every event through unchanged.
// Platforms without such events simply have none. Main thread only.
class SystemGestureTap {
public:
    virtual ~SystemGestureTap() = default;
    // False when the tap cannot be created.
    [[nodiscard]] virtual bool install() = 0;
    virtual void enable() = 0;
    virtual void remove() = 0;
    [[nodiscard]] virtual bool isInstalled() const = 0;
};

}  // namespace tb
