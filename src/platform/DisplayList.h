#pragma once

#include "base/Geometry.h"
#include "base/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tb {

// One active display in global display coordinates (origin at the main display's top-left
// corner, y growing downwards).
struct DisplayInfo {
    std::uint32_t displayID = 0;
    Rect bounds;
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// The active displays and their bounds. Main thread only.
class DisplayList {
public:
    virtual ~DisplayList() = default;
    // The displays in the system's order, or nothing when the list cannot be read.
    [[nodiscard]] virtual std::optional<std::vector<DisplayInfo>> activeDisplays() = 0;
    // Called on the main thread after the displays or their arrangement changed.
    [[nodiscard]] virtual Subscription observeChanges(std::function<void()> observer) = 0;
};

}  // namespace tb
