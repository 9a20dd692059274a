#pragma once

#include "base/Geometry.h"
#include "config/HotCornerOptions.h"

#include <array>
#include <optional>

namespace tb {

// Where the hot-corner selector draws its pieces and what a click hits: a small picture of a
// screen in a rounded frame with a triangle in each corner. Points in view coordinates, y growing
// downwards, so the top corners sit at the smallest y.
class HotCornerSelectorGeometry {
public:
    static constexpr Size kIntrinsicSize{150, 96};
    static constexpr double kFrameInset = 3;
    static constexpr double kScreenInsetX = 14;  // from the frame
    static constexpr double kScreenInsetY = 13;
    static constexpr double kFrameRadius = 14;
    static constexpr double kScreenRadius = 3;
    static constexpr double kHitSquareSide = 34;
    static constexpr double kTriangleLeg = 21;
    static constexpr double kTriangleInset = 4;   // the right angle, in from the screen's corner
    static constexpr double kCheckMarkInset = 8;  // the check mark's square, in from the hit square
    // The corners in the order clicks are tested and pieces drawn.
    static constexpr std::array<HotCornerOptions::Corner, 4> kCorners{
        HotCornerOptions::topLeft, HotCornerOptions::topRight, HotCornerOptions::bottomLeft,
        HotCornerOptions::bottomRight};

    explicit HotCornerSelectorGeometry(Rect bounds) : bounds_(bounds) {}

    [[nodiscard]] Rect frame() const { return bounds_.insetBy(kFrameInset, kFrameInset); }
    [[nodiscard]] Rect screen() const { return frame().insetBy(kScreenInsetX, kScreenInsetY); }
    [[nodiscard]] Rect hitSquare(HotCornerOptions::Corner corner) const;
    // The corner whose square holds `point`, testing them in kCorners order; none outside all.
    [[nodiscard]] std::optional<HotCornerOptions::Corner> cornerAt(Point point) const;
    // The right angle first, then the ends of the legs along the two edges.
    [[nodiscard]] std::array<Point, 3> triangle(HotCornerOptions::Corner corner) const;
    // The check mark's polyline inside the corner's square.
    [[nodiscard]] std::array<Point, 3> checkMark(HotCornerOptions::Corner corner) const;
    // The two soft highlights on the screen picture (ellipses in these rectangles).
    [[nodiscard]] std::array<Rect, 2> highlights() const;

    // `corners` with `corner` added when absent, removed when present; other bits kept.
    [[nodiscard]] static HotCornerOptions toggled(HotCornerOptions corners, HotCornerOptions::Corner corner);

private:
    Rect bounds_;
};

}  // namespace tb
