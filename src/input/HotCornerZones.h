#pragma once

#include "config/HotCornerOptions.h"
#include "platform/DisplayList.h"

#include <QString>

#include <optional>
#include <vector>

namespace tb {

// The geometry of hot corners: which display corners are on the outside of the desktop, and
// whether a pointer position lies in one of their square trigger zones.
namespace hot_corners {

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr double kTriggerZoneSize = 10.0;

[[nodiscard]] HotCornerOptions::Corner cornerBit(Corner corner);
[[nodiscard]] QString cornerName(Corner corner);

// One watched zone. Two are the same zone when display and corner match; bounds do not count.
struct TriggerCorner {
    std::uint32_t displayID = 0;
    Rect displayBounds;
    Corner corner = Corner::topLeft;
    friend bool operator==(const TriggerCorner& a, const TriggerCorner& b) {
        return a.displayID == b.displayID && a.corner == b.corner;
    }
};

// True when no display of the desktop contains either probe point just outside the corner.
[[nodiscard]] bool isExposed(const Rect& bounds, Corner corner, const std::vector<Rect>& desktop);

// The zones for the selected corners, in display order and then corner order. Displays with
// empty bounds take no part.
[[nodiscard]] std::vector<TriggerCorner> triggerCorners(const std::vector<DisplayInfo>& displays,
                                                        HotCornerOptions selected);

// The first zone containing the point (edges included). A zone covers only its own display.
[[nodiscard]] std::optional<TriggerCorner> hitTest(const std::vector<TriggerCorner>& zones, Point location);

}  // namespace hot_corners
}  // namespace tb
