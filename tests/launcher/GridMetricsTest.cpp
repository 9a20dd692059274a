#include "launcher/FlowLayoutGeometry.h"
#include "launcher/GridMetrics.h"
#include "launcher/PageIndicatorGeometry.h"

#include <gtest/gtest.h>

namespace tb::grid {
namespace {

TEST(GridMetrics, GridCountTruncatesAndNeverGoesBelowOne) {
    const struct {
        double setting;
        int count;
    } cases[] = {{7, 7}, {7.9, 7}, {1, 1}, {0.5, 1}, {0, 1}, {-3, 1}, {std::nan(""), 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(gridCount(c.setting), c.count) << c.setting;
    }
}

TEST(GridMetrics, ReferenceIconSizeFollowsTheNarrowerConstraint) {
    const struct {
        Size bounds;
        GridSize grid;
        int icon;
    } cases[] = {
        // 1440 wide: the base inset is capped at 15 % (216), so 1008 points across; the height
        // (609 for 5 rows with titles) is the limit: (609 − 40 − 170) / 5 = 79.8.
        {{1440, 609}, {7, 5}, 79},
        // Tall and narrow: the width limits. h = (400 − 284) / 2 = 58 ≤ 60; (284 − 60) / 7 = 32.
        {{400, 2000}, {7, 5}, 32},
        // Too small for anything: never below 32.
        {{100, 100}, {9, 9}, 32},
        // One column, one row: the inset is min(h, 15 %) = 150 → 700 wide; height 500 − 34.
        {{1000, 500}, {1, 1}, 466},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(referenceIconSize(c.bounds, c.grid), c.icon) << c.bounds.width << "x" << c.bounds.height;
    }
}

TEST(GridMetrics, FitFolderGridCountsWhatFitsAndCapsAtTwenty) {
    const struct {
        double icon;
        Size bounds;
        GridSize grid;
    } cases[] = {
        {98, {1152, 704}, {9, 4}},     // 9·98 + 64 = 946 ≤ 1032; 4·132 + 24 = 552 ≤ 584
        {100, {100, 100}, {1, 1}},     // nothing fits: still one by one
        {32, {5000, 5000}, {20, 20}},  // more would fit, the cap holds
        {100, {440, 382}, {3, 1}},     // 3·100 + 16 = 316 ≤ 320; two rows need 276 > 262
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitFolderGrid(c.icon, c.bounds), c.grid) << c.icon;
    }
    // A count that fits exactly is taken: 4·100 + 3·8 = 424 = 544 − 120.
    EXPECT_EQ(fitFolderGrid(100, {544, 100}).columns, 4);
    EXPECT_EQ(fitFolderGrid(100, {543, 100}).columns, 3);
}

TEST(GridMetrics, MainGridLayoutCentresTheContent) {
    const FlowLayoutParams p = applyGridLayout(GridKind::main, {1440, 609}, {7, 5});
    EXPECT_EQ(p.itemSize, (Size{79, 113}));
    EXPECT_EQ(p.lineSpacing, 11);       // (609 − 5·113) / 4 = 11
    EXPECT_EQ(p.interitemSpacing, 75);  // (1008 − 553) / 6 = 75.8
    // 553 + 450 = 1003 wide inside 1008: 2.5 more on each side of the 216 base inset.
    EXPECT_EQ(p.sectionInset, (EdgeInsets{0, 218.5, 0, 218.5}));
    EXPECT_EQ(p.itemSize.width, referenceIconSize({1440, 609}, {7, 5}));
}

TEST(GridMetrics, SpacingsStayWithinTheirLimits) {
    // A huge view: spacings are capped at 150 (main) and 40 (folder), and the rest becomes inset.
    const FlowLayoutParams main = applyGridLayout(GridKind::main, {4000, 3000}, {6, 5});
    EXPECT_LE(main.interitemSpacing, 150);
    EXPECT_LE(main.lineSpacing, 150);
    const FlowLayoutParams folder = applyGridLayout(GridKind::folder, {4000, 3000}, {6, 5});
    EXPECT_LE(folder.interitemSpacing, 40);
    EXPECT_GE(folder.sectionInset.left, 60);
    // A tiny view: spacings never fall below 10 (main) and 8 (folder); icons never below 32.
    const FlowLayoutParams tiny = applyGridLayout(GridKind::main, {200, 150}, {9, 9});
    EXPECT_EQ(tiny.interitemSpacing, 10);
    EXPECT_EQ(tiny.lineSpacing, 10);
    EXPECT_EQ(tiny.itemSize, (Size{32, 66}));
    EXPECT_EQ(tiny.sectionInset.top, 0);
    const FlowLayoutParams tinyFolder = applyGridLayout(GridKind::folder, {200, 150}, {9, 9});
    // Two columns of 32 fit in the 80 points between the insets; one row, whose line spacing
    // has nothing to share and stays at the smallest value.
    EXPECT_EQ(tinyFolder.interitemSpacing, 16);
    EXPECT_EQ(tinyFolder.lineSpacing, 8);
    EXPECT_EQ(tinyFolder.sectionInset, (EdgeInsets{60, 60, 60, 60}));
}

TEST(GridMetrics, FolderLayoutUsesTheFittedGrid) {
    const Size bounds{1152, 704};
    EXPECT_EQ(folderGridFor(bounds, {7, 5}), (GridSize{9, 4}));
    const FlowLayoutParams p = applyGridLayout(GridKind::folder, bounds, {7, 5});
    // Nine columns with the fitted icon and spacing fit between the 60-point insets.
    const FlowLayoutGeometry geometry(p, bounds.width);
    EXPECT_EQ(geometry.itemsPerRow(), 9);
}

TEST(GridMetrics, FullRelayoutOnlyAfterAChangeOfMoreThanFivePercent) {
    const struct {
        Size last;
        Size now;
        bool full;
    } cases[] = {
        {{0, 0}, {1000, 800}, true},      {{1000, 800}, {1050, 840}, false},  // exactly 5 % both ways
        {{1000, 800}, {950, 760}, false}, {{1000, 800}, {1051, 800}, true},  {{1000, 800}, {1000, 759}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(needsFullRelayout(c.last, c.now), c.full) << c.now.width << "x" << c.now.height;
    }
}

TEST(FlowLayoutGeometry, FramesAndHitTestsAgree) {
    const FlowLayoutParams p{{80, 114}, 20, 10, {5, 40, 5, 40}};
    const FlowLayoutGeometry geometry(p, 440);  // 360 inside: 3·80 + 2·20 = 280 fits, 4 need 380
    EXPECT_EQ(geometry.itemsPerRow(), 3);
    EXPECT_EQ(geometry.frameOfItem(0), Rect::make(40, 5, 80, 114));
    EXPECT_EQ(geometry.frameOfItem(4), Rect::make(140, 129, 80, 114));
    const struct {
        Point point;
        std::optional<int> item;
    } cases[] = {
        {{40, 5}, 0},               // top-left corner of the first item
        {{119.9, 118.9}, 0},        // just inside its far corner
        {{120, 50}, std::nullopt},  // in the gap between items
        {{150, 130}, 4},
        {{150, 121}, std::nullopt},  // between rows
        {{39, 50}, std::nullopt},    // in the inset
        {{250, 300}, std::nullopt},  // row 2 exists only up to the count
        {{390, 50}, std::nullopt},   // right of the last column
    };
    for (const auto& c : cases) {
        EXPECT_EQ(geometry.itemAt(c.point, 7), c.item) << c.point.x << "," << c.point.y;
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(geometry.itemAt(geometry.frameOfItem(i).center(), 7), i);
    }
}

TEST(PageIndicatorGeometry, SizeAndDotColumns) {
    EXPECT_EQ(PageIndicatorGeometry::intrinsicSize(1), (Size{8, 20}));
    EXPECT_EQ(PageIndicatorGeometry::intrinsicSize(5), (Size{80, 20}));
    EXPECT_EQ(PageIndicatorGeometry::intrinsicSize(0), (Size{8, 20}));

    const Size bounds{100, 20};  // 3 dots: 44 wide, starting at 28
    EXPECT_EQ(PageIndicatorGeometry::dotRect(0, 3, bounds), Rect::make(28, 6, 8, 8));
    const struct {
        Point point;
        std::optional<int> dot;
    } cases[] = {
        {{28, 10}, 0},
        {{35.9, 0}, 0},  // the column's whole height counts, top edge too
        {{46, 19.5}, 1},
        {{64, 10}, 2},
        {{37, 10}, std::nullopt},  // between dots
        {{10, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageIndicatorGeometry::dotAt(c.point, 3, bounds), c.dot) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(PageIndicatorGeometry::dotAt({50, 10}, 0, bounds), std::nullopt);
}

}  // namespace
}  // namespace tb::grid
