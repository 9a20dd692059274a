#pragma once

#include "platform/MTTouch.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tb {

// A source of trackpad contact frames: the private multitouch framework, or a touchpad read
// through evdev. Frames arrive on a thread of the source's own; the receiver must only filter
// and hand them on. Start and stop on the main thread.
class TouchSource {
public:
    using TouchUpdate = std::function<void(const std::vector<MTTouch>& touches, double timestamp, std::int32_t frame)>;

    virtual ~TouchSource() = default;

    // True when the devices run. Starting a running source returns true and changes nothing.
    [[nodiscard]] virtual bool start() = 0;
    virtual void stop() = 0;
    // Set before start; called once per contact frame.
    virtual void setOnTouchUpdate(TouchUpdate handler) = 0;
};

}  // namespace tb
