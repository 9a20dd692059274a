/*
 * Tests that rectangles are half-open, containing their near edges but not their far ones, so that
 * touching rectangles neither share points nor overlap. It also tests that transform concatenation
 * applies the receiver before its argument.
 */
#include "base/Geometry.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(GeometryTest, RectanglesContainTheirNearEdgesButNotTheirFarEdges) {
    const Rect left = Rect::make(0, 0, 100, 50);
    const Rect right = Rect::make(100, 0, 100, 50);
    struct Case {
        Point point;
        bool inLeft;
        bool inRight;
    };
    for (const Case& c : {Case{{0, 0}, true, false}, Case{{99.999, 49.9}, true, false}, Case{{100, 10}, false, true},
                          Case{{150, 50}, false, false}, Case{{-0.1, 10}, false, false}}) {
        EXPECT_EQ(left.contains(c.point), c.inLeft) << c.point.x << "," << c.point.y;
        EXPECT_EQ(right.contains(c.point), c.inRight) << c.point.x << "," << c.point.y;
    }
    EXPECT_FALSE(left.intersects(right)) << "touching rectangles do not overlap";
    EXPECT_TRUE(left.intersects(right.offsetBy(-0.5, 0)));
    EXPECT_FALSE(Rect::make(10, 10, 0, 5).intersects(left)) << "an empty rectangle overlaps nothing";
}

TEST(GeometryTest, TransformsApplyInTheOrderTheyAreConcatenated) {
    // The receiver applies first. Scaling (1,1) gives (2,2), and moving then gives (12,2). Moving
    // first gives (11,1), and scaling then gives (22,2).
    const Transform scaleThenMove = Transform::scale(2, 2).concatenated(Transform::translation(10, 0));
    const Transform moveThenScale = Transform::translation(10, 0).concatenated(Transform::scale(2, 2));
    EXPECT_EQ(scaleThenMove.apply({1, 1}), (Point{12, 2}));
    EXPECT_EQ(moveThenScale.apply({1, 1}), (Point{22, 2}));
    EXPECT_TRUE(Transform::identity().concatenated(Transform::identity()).isIdentity());
}

}  // namespace
}  // namespace tb
