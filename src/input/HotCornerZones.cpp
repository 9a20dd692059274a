/*
 * Computes hot-corner geometry. triggerCorners drops displays with empty bounds, then keeps each
 * selected corner of each remaining display when isExposed finds no display of the whole desktop
 * just outside that corner. hitTest returns the first zone in that list that contains the pointer.
 */
#include "input/HotCornerZones.h"

#include <array>

namespace tb::hot_corners {
namespace {

// Sets the order of zones within one display, and so which zone hitTest returns first on a
// display.
constexpr std::array<Corner, 4> kCornerOrder{Corner::topLeft, Corner::topRight, Corner::bottomLeft,
                                             Corner::bottomRight};

// A display contains the points of its bounds, far edges excluded (so a neighbour that starts
// where this display ends is the one that contains the shared edge).
bool containsPoint(const Rect& rect, Point p) {
    return rect.contains(p);
}

}  // namespace

// bottomRight, and any value outside the four named cases, maps to the bottomRight bit; cornerName
// does the same.
HotCornerOptions::Corner cornerBit(Corner corner) {
    switch (corner) {
        case Corner::topLeft:
            return HotCornerOptions::topLeft;
        case Corner::topRight:
            return HotCornerOptions::topRight;
        case Corner::bottomLeft:
            return HotCornerOptions::bottomLeft;
        case Corner::bottomRight:
            break;
    }
    return HotCornerOptions::bottomRight;
}

QString cornerName(Corner corner) {
    switch (corner) {
        case Corner::topLeft:
            return QStringLiteral("topLeft");
        case Corner::topRight:
            return QStringLiteral("topRight");
        case Corner::bottomLeft:
            return QStringLiteral("bottomLeft");
        case Corner::bottomRight:
            break;
    }
    return QStringLiteral("bottomRight");
}

// Two probes sit one unit outside the corner's two edges, each z units in from the corner. For
// bounds (0,0)–(100,100), topLeft probes (-1,10) and (10,-1). A right-hand neighbour spanning y
// 20–120 does not contain topRight's probe (101,10), so that corner stays exposed.
bool isExposed(const Rect& b, Corner corner, const std::vector<Rect>& desktop) {
    const double z = kTriggerZoneSize;
    Point probe1;
    Point probe2;
    switch (corner) {
        case Corner::topLeft:
            probe1 = {b.minX() - 1, b.minY() + z};
            probe2 = {b.minX() + z, b.minY() - 1};
            break;
        case Corner::topRight:
            probe1 = {b.maxX() + 1, b.minY() + z};
            probe2 = {b.maxX() - z, b.minY() - 1};
            break;
        case Corner::bottomLeft:
            probe1 = {b.minX() - 1, b.maxY() - z};
            probe2 = {b.minX() + z, b.maxY() + 1};
            break;
        case Corner::bottomRight:
            probe1 = {b.maxX() + 1, b.maxY() - z};
            probe2 = {b.maxX() - z, b.maxY() + 1};
            break;
    }
    // The display's own bounds are in the desktop too, but they never contain a probe, because
    // every probe lies outside them.
    for (const Rect& other : desktop) {
        if (containsPoint(other, probe1) || containsPoint(other, probe2)) {
            return false;
        }
    }
    return true;
}

std::vector<TriggerCorner> triggerCorners(const std::vector<DisplayInfo>& displays, HotCornerOptions selected) {
    std::vector<DisplayInfo> usable;
    std::vector<Rect> desktop;
    // Collecting the whole desktop first means each corner is tested against every usable display,
    // not just the ones before it.
    for (const DisplayInfo& display : displays) {
        if (!display.bounds.isEmpty()) {
            usable.push_back(display);
            desktop.push_back(display.bounds);
        }
    }
    std::vector<TriggerCorner> zones;
    for (const DisplayInfo& display : usable) {
        for (Corner corner : kCornerOrder) {
            if (selected.contains(cornerBit(corner)) && isExposed(display.bounds, corner, desktop)) {
                zones.push_back({display.displayID, display.bounds, corner});
            }
        }
    }
    return zones;
}

// Zones are tried in list order, and every bound test is inclusive. With bounds (0,0)–(100,100)
// and z = 10, the point (100,100) hits bottomRight and (10,10) hits topLeft, while (10.5,0) misses
// topLeft.
std::optional<TriggerCorner> hitTest(const std::vector<TriggerCorner>& zones, Point p) {
    const double z = kTriggerZoneSize;
    for (const TriggerCorner& zone : zones) {
        const Rect& b = zone.displayBounds;
        // The zone lies on its own display: a point on another display (one touching this one
        // only at a corner, or across a gap) never counts, however far out it is.
        if (p.x < b.minX() || p.x > b.maxX() || p.y < b.minY() || p.y > b.maxY()) {
            continue;
        }
        bool hit = false;
        switch (zone.corner) {
            case Corner::topLeft:
                hit = p.x <= b.minX() + z && p.y <= b.minY() + z;
                break;
            case Corner::topRight:
                hit = p.x >= b.maxX() - z && p.y <= b.minY() + z;
                break;
            case Corner::bottomLeft:
                hit = p.x <= b.minX() + z && p.y >= b.maxY() - z;
                break;
            case Corner::bottomRight:
                hit = p.x >= b.maxX() - z && p.y >= b.maxY() - z;
                break;
        }
        if (hit) {
            return zone;
        }
    }
    return std::nullopt;
}

}  // namespace tb::hot_corners
