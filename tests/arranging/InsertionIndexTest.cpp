/*
 * Tests insertionIndex with a table of pointer positions in a five-column flow grid, for both
 * main-grid and folder-grid queries. In the main grid, only gaps and insets yield an index, while
 * the body of an item yields none. In a folder grid, the side bands of each item also yield an
 * index. Results are clamped to the item count, and on the source page the last index is n − 1.
 * Further tests cover a grid with no item size and isInItemCentre's bands.
 */
#include "arranging/InsertionIndex.h"

#include <gtest/gtest.h>

#include <optional>

namespace tb::arranging {
namespace {

// Items 100 × 120 with 20 points between them and 10 between rows; insets 50 left and right,
// 40 at the top; 700 points wide: (700 − 100 + 20) / 120 = 5 columns, pitch 120.
grid::FlowLayoutParams layout() {
    grid::FlowLayoutParams params;
    params.itemSize = {100, 120};
    params.interitemSpacing = 20;
    params.lineSpacing = 10;
    // Following the comment's figures, the order is top 40, left 50, bottom 0, right 50.
    params.sectionInset = {40, 50, 0, 50};
    return params;
}

// One row of the table: a label, the pointer, the page's item count, whether the drag came from
// this page, whether the grid is a folder's, and the expected index.
struct Case {
    const char* what;
    Point point;
    int count;
    bool sameSource;
    bool folder;
    std::optional<int> expected;  // none: the pointer rests on an item
};

TEST(InsertionIndex, FollowsTheGapsInTheMainGridAndTheItemSidesInAFolder) {
    // In a folder the side band is min(max(20 / 2 + 6, 12), 22) = 16 points.
    const Case cases[] = {
        {"main: middle of an item does not reorder", {100, 100}, 8, false, false, std::nullopt},
        {"main: left edge of an item slot is still the item", {52, 100}, 8, false, false, std::nullopt},
        {"main: gap after column 0", {160, 100}, 8, false, false, 1},
        {"main: gap after column 2, second row", {400, 180}, 12, false, false, 8},
        {"main: right inset ends the row", {680, 60}, 12, false, false, 5},
        {"main: above the items", {300, 10}, 8, false, false, 0},
        {"main: left of the items", {20, 100}, 8, false, false, 0},
        {"main: clamped to the count", {400, 300}, 4, false, false, 4},
        {"main: on the source page the last index is n - 1", {400, 300}, 4, true, false, 3},
        {"main: an empty page gives 0", {160, 100}, 0, false, false, 0},
        {"folder: left band of an item inserts before it", {175, 100}, 8, false, true, 1},
        {"folder: right band of an item inserts after it", {270, 100}, 8, false, true, 2},
        {"folder: the rest of the item does not reorder", {220, 100}, 8, false, true, std::nullopt},
        {"folder: gap after an item inserts after it", {285, 100}, 8, false, true, 2},
        {"folder: left of the items appends when carried in", {20, 100}, 8, false, true, 8},
        {"folder: left of the items is 0 on the source page", {20, 100}, 8, true, true, 0},
    };
    // Each case builds its query from scratch, so no field carries over from the previous case.
    for (const Case& c : cases) {
        InsertionQuery query;
        query.layout = layout();
        query.boundsWidth = 700;
        query.point = c.point;
        query.itemCount = c.count;
        query.sameSourcePage = c.sameSource;
        query.folderGrid = c.folder;
        EXPECT_EQ(insertionIndex(query), c.expected) << c.what;
    }
}

TEST(InsertionIndex, AGridWithoutItemSizeGivesNoIndex) {
    // The layout is left at its defaults, so no item size is set.
    InsertionQuery query;
    query.boundsWidth = 700;
    query.point = {160, 100};
    query.itemCount = 3;
    EXPECT_EQ(insertionIndex(query), std::nullopt);
}

TEST(InsertionIndex, TheMiddleOfAnItemLeavesABandAtEachSide) {
    const Rect frame = Rect::make(0, 0, 100, 40);  // bands: 14 across, min(14, 8.8) down
    // Tracing the bands: (14, 9) clears both 14 and 8.8, (13, 20) is in the left band, (50, 8) is
    // in the top band, and x = 87 passes 100 − 14 = 86 on the right.
    EXPECT_TRUE(isInItemCentre(frame, {50, 20}));
    EXPECT_TRUE(isInItemCentre(frame, {14, 9}));
    EXPECT_FALSE(isInItemCentre(frame, {13, 20}));
    EXPECT_FALSE(isInItemCentre(frame, {50, 8}));
    EXPECT_FALSE(isInItemCentre(frame, {87, 20}));
}

}  // namespace
}  // namespace tb::arranging
