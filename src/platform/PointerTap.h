#pragma once

#include "base/Geometry.h"

#include <functional>

namespace tb {

// What a listen-only pointer tap reports: pointer movement (with or without a button held),
// and the tap being switched off by the system.
struct PointerTapEvent {
    enum class Type {
        mouseMoved,
        leftMouseDragged,
        rightMouseDragged,
        otherMouseDragged,
        tapDisabledByTimeout,
        tapDisabledByUserInput,
        other
    };
    Type type = Type::mouseMoved;
    Point location;  // global display coordinates, y down
};

// A listen-only tap on the pointer, delivering events on the main thread. It never changes or
// swallows an event. Main thread only.
class PointerTap {
public:
    using Handler = std::function<void(const PointerTapEvent&)>;
    virtual ~PointerTap() = default;
    // Creates and enables the tap; false when it cannot be created.
    [[nodiscard]] virtual bool install(Handler handler) = 0;
    // Enables a tap that the system switched off.
    virtual void enable() = 0;
    virtual void remove() = 0;
    [[nodiscard]] virtual bool isInstalled() const = 0;
};

}  // namespace tb
