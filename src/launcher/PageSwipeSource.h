#pragma once

#include "launcher/PageMotionInput.h"

#include <functional>

namespace tb {

// The trackpad's two-finger swipe detector as the launcher uses it.
class PageSwipeSource {
public:
    virtual ~PageSwipeSource() = default;
    // Starts delivering swipes on the main queue; false when the detector cannot start.
    [[nodiscard]] virtual bool start(std::function<void(const SwipeSample&)> onSwipe) = 0;
    virtual void stop() = 0;
};

}  // namespace tb
