#include "launcher/LauncherAnimations.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(LauncherAnimationsTest, PageTransitionsSlideOnePageWidthFromTheLiveOffsetOnWholePixels) {
    const struct {
        const char* name;
        int direction;
        double liveOffset;
        double width;
        double scale;
        double incomingFrom;
        double outgoingTo;
    } cases[] = {
        {"next page, at rest", +1, 0, 1000, 2, 1000, -1000},
        {"previous page, at rest", -1, 0, 1000, 2, -1000, 1000},
        {"next page from a gesture", +1, -90, 1000, 2, 910, -1000},
        {"previous page from a gesture", -1, 90, 1000, 2, -910, 1000},
        // 1001.3 × 2 = 2002.6 pixels → 2003 → 1001.5 points; -45.25 × 2 = -90.5 → -91 → -45.5.
        {"odd width and offset on a 2× screen", +1, -45.25, 1001.3, 2, -45.5 + 1001.5, -1001.5},
        {"on a 1× screen", -1, 0.5, 999.5, 1, 1 - 1000, 1000},
    };
    for (const auto& c : cases) {
        const auto t = LauncherAnimations::pageTransition(c.direction, c.liveOffset, c.width, c.scale, seconds(0.8));
        EXPECT_DOUBLE_EQ(t.incomingOffset.from, c.incomingFrom) << c.name;
        EXPECT_EQ(t.incomingOffset.to, 0) << c.name;
        EXPECT_DOUBLE_EQ(t.outgoingOffset.to, c.outgoingTo) << c.name;
        // The snapshot starts where the gesture left the grid, one page width before the grid.
        EXPECT_DOUBLE_EQ(t.incomingOffset.from - t.outgoingOffset.from, -t.outgoingOffset.to) << c.name;
        EXPECT_EQ(t.outgoingOpacity.from, 1) << c.name;
        EXPECT_EQ(t.outgoingOpacity.to, 0) << c.name;
        for (const Animation* a : {&t.incomingOffset, &t.outgoingOffset, &t.outgoingOpacity}) {
            EXPECT_EQ(a->endTime(), seconds(0.8)) << c.name;
            EXPECT_EQ(a->curve, TimingCurve::easeInOut()) << c.name;
        }
    }
}

TEST(LauncherAnimationsTest, NeighboursWiggleInOppositeDirectionsForEver) {
    // Cells 4 and 5 stand side by side in any grid row of even width, 5 and 6 in one of odd width.
    const auto even = LauncherAnimations::wiggleForCell(4);
    const auto odd = LauncherAnimations::wiggleForCell(5);
    EXPECT_EQ(LauncherAnimations::wiggleForCell(6).rotation, even.rotation);
    EXPECT_DOUBLE_EQ(odd.rotation.valueAt(Duration::zero()), 0.02);
    EXPECT_DOUBLE_EQ(even.rotation.valueAt(Duration::zero()), -0.02);
    EXPECT_DOUBLE_EQ(odd.offsetX.valueAt(Duration::zero()), 0.7);
    for (int ms = 0; ms <= 5000; ms += 55) {
        const Duration t = std::chrono::milliseconds(ms);
        EXPECT_NEAR(odd.rotation.valueAt(t), -even.rotation.valueAt(t), 1e-12) << ms << " ms";
        EXPECT_NEAR(odd.offsetX.valueAt(t), -even.offsetX.valueAt(t), 1e-12) << ms << " ms";
        EXPECT_LE(std::abs(odd.rotation.valueAt(t)), 0.02 + 1e-12) << ms << " ms";
    }
    // Half a swing in, every icon passes through its resting place; a whole swing in, it has
    // reached the other side.
    EXPECT_NEAR(odd.rotation.valueAt(seconds(0.11)), 0, 1e-9);
    EXPECT_NEAR(odd.rotation.valueAt(seconds(0.22)), -0.02, 1e-12);
    EXPECT_EQ(odd.rotation.endTime(), std::nullopt);
    EXPECT_TRUE(odd.rotation.additive && odd.offsetX.additive);
}

TEST(LauncherAnimationsTest, SpringBackReturnsFromWhereTheGridIs) {
    const Animation back = LauncherAnimations::springBack(-187.5);
    EXPECT_EQ(back.valueAt(Duration::zero()), -187.5);
    EXPECT_GT(back.valueAt(seconds(0.11)), -187.5 / 2);  // eases out: most of the way early
    EXPECT_EQ(back.valueAt(seconds(0.22)), 0);
}

}  // namespace
}  // namespace tb
