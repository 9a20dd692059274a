/*
 * Derives every piece of the selector from the screen rectangle, which is the bounds inset first
 * to the frame and then to the screen. Hit squares, triangles and check marks are anchored to the
 * screen corner picked by the isLeft and isTop tests, and the highlights are fractions of the
 * screen's size. toggled is a plain set operation on the options.
 */
#include "settings/HotCornerSelectorGeometry.h"

namespace tb {
namespace {

bool isLeft(HotCornerOptions::Corner corner) {
    return corner == HotCornerOptions::topLeft || corner == HotCornerOptions::bottomLeft;
}
bool isTop(HotCornerOptions::Corner corner) {
    return corner == HotCornerOptions::topLeft || corner == HotCornerOptions::topRight;
}

}  // namespace

Rect HotCornerSelectorGeometry::hitSquare(HotCornerOptions::Corner corner) const {
    const Rect s = screen();
    // With the screen spanning x 20…130, a left square starts at 20 and a right one at 96, so each
    // square sits flush in its corner.
    const double x = isLeft(corner) ? s.minX() : s.maxX() - kHitSquareSide;
    const double y = isTop(corner) ? s.minY() : s.maxY() - kHitSquareSide;
    return Rect::make(x, y, kHitSquareSide, kHitSquareSide);
}

std::optional<HotCornerOptions::Corner> HotCornerSelectorGeometry::cornerAt(Point point) const {
    // If the screen is under 68 points wide or tall, the squares overlap, and the corner that
    // comes earlier in kCorners wins.
    for (const auto corner : kCorners) {
        if (hitSquare(corner).contains(point)) {
            return corner;
        }
    }
    return std::nullopt;
}

std::array<Point, 3> HotCornerSelectorGeometry::triangle(HotCornerOptions::Corner corner) const {
    const Rect s = screen();
    const double dx = isLeft(corner) ? 1 : -1;  // towards the screen's inside
    const double dy = isTop(corner) ? 1 : -1;
    // For a top-left screen corner at (20, 19), the right angle is (24, 23) and the legs end at
    // (45, 23) and (24, 44).
    const Point right{(isLeft(corner) ? s.minX() : s.maxX()) + dx * kTriangleInset,
                      (isTop(corner) ? s.minY() : s.maxY()) + dy * kTriangleInset};
    return {right, Point{right.x + dx * kTriangleLeg, right.y}, Point{right.x, right.y + dy * kTriangleLeg}};
}

std::array<Point, 3> HotCornerSelectorGeometry::checkMark(HotCornerOptions::Corner corner) const {
    const Rect r = hitSquare(corner).insetBy(kCheckMarkInset, kCheckMarkInset);
    // A tick: down to its lowest point a little left of the middle, then up to the right.
    const auto at = [&r](double fx, double fyFromBottom) {
        // fx is a fraction of the width from the left; fyFromBottom is a fraction of the height up
        // from the bottom.
        return Point{r.minX() + fx * r.size.width, r.maxY() - fyFromBottom * r.size.height};
    };
    return {at(0.18, 0.48), at(0.42, 0.25), at(0.82, 0.76)};
}

std::array<Rect, 2> HotCornerSelectorGeometry::highlights() const {
    const Rect s = screen();
    const double w = s.size.width;
    const double h = s.size.height;
    // Measured from the screen's bottom edge: soft reflections in its lower half.
    const auto fromBottom = [&s, w, h](double fx, double fy, double fw, double fh) {
        // The first highlight starts 13% in from the left, and its top sits 38% of the height
        // (0.26 + 0.12) above the bottom edge.
        return Rect::make(s.minX() + fx * w, s.maxY() - (fy + fh) * h, fw * w, fh * h);
    };
    return {fromBottom(0.13, 0.26, 0.32, 0.12), fromBottom(0.42, 0.36, 0.20, 0.09)};
}

HotCornerOptions HotCornerSelectorGeometry::toggled(HotCornerOptions corners, HotCornerOptions::Corner corner) {
    if (corners.contains(corner)) {
        corners.remove(corner);
    } else {
        corners.insert(corner);
    }
    return corners;
}

}  // namespace tb
