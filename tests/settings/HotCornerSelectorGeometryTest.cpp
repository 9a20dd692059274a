/*
 * Checks the geometry of the hot-corner selector drawn in 150 × 96 bounds. It covers the frame and
 * inner screen rectangles, which corner a click hits, and the triangle, check mark and highlight
 * shapes drawn in the corners. It also covers how toggling a corner changes the option bits. One
 * shared selector serves every test, since its geometry depends only on the bounds it is given.
 */
#include "settings/HotCornerSelectorGeometry.h"

#include <gtest/gtest.h>

using namespace tb;

namespace {

using Corner = HotCornerOptions::Corner;
const HotCornerSelectorGeometry kSelector(Rect::make(0, 0, 150, 96));

TEST(HotCornerSelectorGeometryTest, FrameAndScreenAreInsetFromTheBounds) {
    // The frame is inset 3 on every side. The screen is inset 17 horizontally and 16 vertically
    // from the bounds, which makes it 116 × 64.
    EXPECT_EQ(kSelector.frame(), Rect::make(3, 3, 144, 90));
    EXPECT_EQ(kSelector.screen(), Rect::make(17, 16, 116, 64));
}

TEST(HotCornerSelectorGeometryTest, ClicksHitTheCornerTheyAreIn) {
    struct Case {
        Point point;
        std::optional<Corner> corner;
    };
    // The screen runs from (17, 16) to (133, 80); each square is 34 points.
    const Case cases[] = {
        {{18, 17}, HotCornerOptions::topLeft},     {{50.9, 49.9}, HotCornerOptions::topLeft},
        {{132, 17}, HotCornerOptions::topRight},   {{99, 20}, HotCornerOptions::topRight},
        {{18, 79}, HotCornerOptions::bottomLeft},  {{40, 46}, HotCornerOptions::topLeft}, {{40, 51}, HotCornerOptions::bottomLeft},
        {{132, 79}, HotCornerOptions::bottomRight}, {{75, 48}, std::nullopt},
        {{51, 20}, std::nullopt},                  {{16, 17}, std::nullopt},
        {{133, 80}, std::nullopt},                 {{2, 2}, std::nullopt},
    };
    // The top squares span y 16 to 50 and the bottom ones 46 to 80. At y 46 to 50 both contain the
    // point and the top corner wins, as (40, 46) shows. A square's right and bottom edges lie
    // outside it, so (51, 20) and (133, 80) hit nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(kSelector.cornerAt(c.point), c.corner);
    }
}

TEST(HotCornerSelectorGeometryTest, TrianglesSitInTheirCornersWithTopCornersAtTheTop) {
    struct Case {
        Corner corner;
        Point rightAngle;
        Point alongX;
        Point alongY;
    };
    const Case cases[] = {
        {HotCornerOptions::topLeft, {21, 20}, {42, 20}, {21, 41}},
        {HotCornerOptions::topRight, {129, 20}, {108, 20}, {129, 41}},
        {HotCornerOptions::bottomLeft, {21, 76}, {42, 76}, {21, 55}},
        {HotCornerOptions::bottomRight, {129, 76}, {108, 76}, {129, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        const auto triangle = kSelector.triangle(c.corner);
        // The right angle sits 4 points in from the screen corner and each leg is 21 long, running
        // inward along x and then along y. Bottom triangles therefore point up, from (21, 76) to
        // (21, 55).
        EXPECT_EQ(triangle[0], c.rightAngle);
        EXPECT_EQ(triangle[1], c.alongX);
        EXPECT_EQ(triangle[2], c.alongY);
        EXPECT_TRUE(kSelector.hitSquare(c.corner).contains(triangle[0]));
    }
}

TEST(HotCornerSelectorGeometryTest, CheckMarkDipsDownwardsInsideItsSquare) {
    for (const Corner corner : HotCornerSelectorGeometry::kCorners) {
        const auto mark = kSelector.checkMark(corner);
        const Rect inner = kSelector.hitSquare(corner).insetBy(8, 8);
        for (const Point& p : mark) {
            EXPECT_TRUE(p.x >= inner.minX() && p.x <= inner.maxX() && p.y >= inner.minY() && p.y <= inner.maxY());
        }
        // The middle point is the lowest one on screen (largest y); the right end is the highest.
        EXPECT_GT(mark[1].y, mark[0].y);
        EXPECT_LT(mark[2].y, mark[0].y);
        EXPECT_LT(mark[0].x, mark[1].x);
        EXPECT_LT(mark[1].x, mark[2].x);
    }
    const auto topLeft = kSelector.checkMark(HotCornerOptions::topLeft);
    // The top-left hit square is (17, 16, 34, 34), and inset by 8 it becomes (25, 24, 18, 18). The
    // first point is 18% across it, x = 28.24; the middle point is 25% of the height above its
    // bottom, y = 37.5.
    EXPECT_DOUBLE_EQ(topLeft[0].x, 25 + 0.18 * 18);
    EXPECT_DOUBLE_EQ(topLeft[1].y, 24 + 18 - 0.25 * 18);
}

TEST(HotCornerSelectorGeometryTest, HighlightsLieInTheScreensLowerHalf) {
    const Rect screen = kSelector.screen();
    for (const Rect& highlight : kSelector.highlights()) {
        EXPECT_GT(highlight.minY(), screen.midY());
        EXPECT_LT(highlight.maxY(), screen.maxY());
    }
    // The first highlight is 32% of the 116-point screen width, which is 37.12 points.
    EXPECT_DOUBLE_EQ(kSelector.highlights()[0].size.width, 0.32 * 116);
}

TEST(HotCornerSelectorGeometryTest, TogglingAddsOrRemovesOneCornerOnly) {
    HotCornerOptions corners{HotCornerOptions::bottomRight | 32};
    corners = HotCornerSelectorGeometry::toggled(corners, HotCornerOptions::topLeft);
    // Each toggle flips only the given corner's bit; the unknown bit 32 survives all three.
    EXPECT_EQ(corners.rawValue, HotCornerOptions::bottomRight | HotCornerOptions::topLeft | 32);
    corners = HotCornerSelectorGeometry::toggled(corners, HotCornerOptions::bottomRight);
    EXPECT_EQ(corners.rawValue, HotCornerOptions::topLeft | 32);
    corners = HotCornerSelectorGeometry::toggled(corners, HotCornerOptions::topLeft);
    EXPECT_EQ(corners.rawValue, 32);
}

}  // namespace
