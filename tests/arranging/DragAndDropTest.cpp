#include "ArrangingTestWorld.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

RudidiveItem::List twoPages() {
    return {page(QStringLiteral("p0"), apps(QStringLiteral("a"), 6)),
            page(QStringLiteral("p1"), apps(QStringLiteral("b"), 3))};
}

TEST(ItemDrag, SearchTextBlocksDragsButBlankTextDoesNot) {
    const struct {
        const char* text;
        bool allowed;
    } cases[] = {{"", true}, {"   ", true}, {"\n\t ", true}, {"a", false}, {" a ", false}};
    for (const auto& c : cases) {
        ArrangingTestWorld world(twoPages());
        auto& vm = world.start();
        vm.searchFieldTextChanged(QString::fromUtf8(c.text));
        world.advance(0.3);
        EXPECT_EQ(world.arranging->canDragItems(), c.allowed) << '"' << c.text << '"';
        EXPECT_EQ(world.arranging->pasteboardWriterForItem(0).has_value(), c.allowed) << '"' << c.text << '"';
    }
}

TEST(ItemDrag, ThePasteboardCarriesTheItemsIdAndIndexesOutsideThePageStartNothing) {
    ArrangingTestWorld world(twoPages());
    world.start();
    EXPECT_FALSE(world.arranging->pasteboardWriterForItem(6));
    EXPECT_FALSE(world.arranging->pasteboardWriterForItem(-1));
    EXPECT_FALSE(world.state().drag());
    EXPECT_EQ(world.arranging->pasteboardWriterForItem(2), QStringLiteral("a2"));
    ASSERT_TRUE(world.state().drag());
    EXPECT_EQ(world.state().drag()->source.page, 0);
}

TEST(ItemDrag, ReorderingOnTheSourcePageMovesOnlyThroughGapsAndCommitsOnDrop) {
    ArrangingTestWorld world(twoPages());
    auto& vm = world.start();
    ASSERT_TRUE(world.beginDrag(0));
    // While an item is carried the store merges no rescan (the item is on no page then).
    EXPECT_TRUE(world.store.rescansHeld);
    // Resting on the middle of another item is the folder zone: nothing moves.
    world.moveTo(world.centre(2));
    world.advance(0.3);
    EXPECT_EQ(world.shownIds(), (QStringList{"a0", "a1", "a2", "a3", "a4", "a5"}));
    // The gap after a2 moves the dragged item there 0.1 s later; the stored layout waits.
    world.moveTo(world.gapAfter(2));
    world.advance(0.05);
    EXPECT_EQ(world.shownIds().first(), "a0");
    world.advance(0.06);
    EXPECT_EQ(world.shownIds(), (QStringList{"a1", "a2", "a3", "a0", "a4", "a5"}));
    EXPECT_EQ(world.state().drag()->hoverIndex, 3);
    EXPECT_EQ(world.view.hiddenCell, 3);
    EXPECT_EQ(ids(vm.pages()[0]).first(), "a0");
    EXPECT_EQ(world.rootPageIds().first(), "a0 a1 a2 a3 a4 a5");
    EXPECT_TRUE(world.drop());
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a1 a2 a3 a0 a4 a5", "b0 b1 b2"}));
    EXPECT_FALSE(world.state().drag());
    EXPECT_FALSE(world.store.rescansHeld);
    EXPECT_FALSE(world.view.hiddenCell);
}

TEST(ItemDrag, PagesOfSixtyItemsOrMoreReorderWithoutAnimation) {
    for (const int count : {59, 60}) {
        ArrangingTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), count))});
        world.settings->rows.set(9);
        world.settings->columns.set(9);
        world.start();
        world.scheduler.runReady();
        ASSERT_EQ(static_cast<int>(world.vm->filteredItems().size()), count);
        ASSERT_TRUE(world.beginDrag(0));
        world.moveTo(world.gapAfter(2));
        world.advance(0.2);
        ASSERT_EQ(world.state().drag()->hoverIndex, 3) << count;
        EXPECT_EQ(world.view.gridMoves, 1) << count;
        EXPECT_EQ(world.view.animatedGridUpdates, count < 60 ? 1 : 0) << count;
    }
}

TEST(ItemDrag, APointerAtRestFindsItsPlaceAgainWhenThePageReloadsButTurnsNoPage) {
    ArrangingTestWorld world(twoPages());
    auto& vm = world.start();
    const Point rest = world.gapAfter(3);
    ASSERT_TRUE(world.beginDrag(1));
    world.restAt(rest, 0.2);
    const QStringList placed = world.shownIds();
    ASSERT_EQ(placed, (QStringList{"a0", "a2", "a3", "a4", "a1", "a5"}));
    // The page comes back in its stored order (the layout changed under the drag) while the
    // pointer stays where it is, so no movement follows to put the item back under it.
    vm.reloadShownGrid();
    world.advance(0.2);
    ASSERT_EQ(world.shownIds(), (QStringList{"a0", "a1", "a2", "a3", "a4", "a5"}));
    // Told where the pointer rests, the carried item takes its place there again.
    EXPECT_TRUE(world.arranging->revalidateDrop(rest));
    world.advance(0.2);
    EXPECT_EQ(world.shownIds(), placed);
    // Resting at the edge turns no page: only a pointer coming to the edge does.
    const Point edge{vm.shownGridFrame().size.width - 20, 50};
    world.arranging->revalidateDrop(edge);
    world.advance(1);
    EXPECT_EQ(vm.currentPageIndex(), 0);
    world.moveTo(edge);
    world.advance(0.4);
    EXPECT_EQ(vm.currentPageIndex(), 1);
}

TEST(ItemDrag, ADropJustAfterThePageReloadsUnderTheDragLandsUnderThePointer) {
    ArrangingTestWorld world(twoPages());
    world.start();
    ASSERT_TRUE(world.beginDrag(1));
    world.restAt(world.gapAfter(3), 0.2);
    ASSERT_EQ(world.shownIds(), (QStringList{"a0", "a2", "a3", "a4", "a1", "a5"}));
    // The layout was written a moment before the drag (a folder closing commits it): the page
    // reloads in its stored order under the resting pointer, and the hand lets go right then.
    world.store.setRootPages(world.store.roots);
    world.advance(0.2);
    ASSERT_EQ(world.shownIds(), (QStringList{"a0", "a1", "a2", "a3", "a4", "a5"}));
    EXPECT_TRUE(world.drop());
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a2 a3 a4 a1 a5", "b0 b1 b2"}));
}

// Holds the pointer at x for the page-turn delay, then leaves the edge and lets the turn settle.
void turnAtEdge(ArrangingTestWorld& world, double x) {
    world.restAt({x, 50}, 0.31);
    world.moveTo({world.vm->shownGridFrame().size.width / 2, world.vm->shownGridFrame().size.height - 5});
    world.advance(1);
}

TEST(ItemDrag, TheRightEdgeOfTheLastPageAddsAnEmptyPageThatIsNeverStored) {
    ArrangingTestWorld world(twoPages());
    auto& vm = world.start();
    const double right = vm.shownGridFrame().size.width - 20;
    ASSERT_TRUE(world.beginDrag(0));
    // The left edge on the first page does nothing.
    turnAtEdge(world, 20);
    EXPECT_EQ(vm.currentPageIndex(), 0);
    turnAtEdge(world, right);
    EXPECT_EQ(vm.currentPageIndex(), 1);
    EXPECT_EQ(vm.pages().size(), 2u);
    turnAtEdge(world, right);
    EXPECT_EQ(vm.pages().size(), 3u);
    EXPECT_EQ(vm.currentPageIndex(), 2);
    EXPECT_EQ(world.shownIds(), (QStringList{"placeholder"}));
    // Back to the second page, into the gap after b1, and dropped there.
    turnAtEdge(world, 20);
    EXPECT_EQ(vm.currentPageIndex(), 1);
    world.restAt(world.gapAfter(1), 0.2);
    EXPECT_EQ(world.shownIds(), (QStringList{"b0", "b1", "placeholder", "b2"}));
    EXPECT_TRUE(world.drop());
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a1 a2 a3 a4 a5", "b0 b1 a0 b2"}));
    EXPECT_EQ(vm.pages().size(), 2u);
}

TEST(ItemDrag, ReleasingOutsideKeepsThePlaceholderPositionOnAnotherPageAndTheOldOrderOnTheSourcePage) {
    {
        ArrangingTestWorld world(twoPages());
        auto& vm = world.start();
        ASSERT_TRUE(world.beginDrag(1));
        world.restAt(world.gapAfter(3), 0.2);
        ASSERT_EQ(world.shownIds(), (QStringList{"a0", "a2", "a3", "a4", "a1", "a5"}));
        world.endOutside();
        EXPECT_EQ(world.shownIds(), (QStringList{"a0", "a1", "a2", "a3", "a4", "a5"}));
        EXPECT_FALSE(world.store.rescansHeld);
        EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a1 a2 a3 a4 a5", "b0 b1 b2"}));
        EXPECT_EQ(vm.pages().size(), 2u);
    }
    {
        ArrangingTestWorld world(twoPages());
        world.start();
        ASSERT_TRUE(world.beginDrag(1));
        turnAtEdge(world, world.vm->shownGridFrame().size.width - 20);
        world.restAt(world.gapAfter(0), 0.2);
        world.endOutside();
        EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a2 a3 a4 a5", "b0 a1 b1 b2"}));
    }
}

TEST(ItemDrag, FoldersNeitherGoOverFoldersNorIntoAnOpenFolder) {
    ArrangingTestWorld world(
        {page(QStringLiteral("p0"), {folder(QStringLiteral("f"), QStringLiteral("F"), apps(QStringLiteral("x"), 2)),
                                     folder(QStringLiteral("g"), QStringLiteral("G"), apps(QStringLiteral("y"), 1)),
                                     app(QStringLiteral("a"))})});
    world.start();
    ASSERT_TRUE(world.beginDrag(0));
    EXPECT_FALSE(world.moveTo(world.centre(1)));
    world.advance(1);
    EXPECT_FALSE(world.vm->isShowingFolder());
    EXPECT_TRUE(world.moveTo(world.centre(2)));
    world.advance(2);
    EXPECT_EQ(world.arranging->bubblePhase(), ArrangingController::BubblePhase::none);
    world.endOutside();
    std::map<QString, int> counts;
    EXPECT_EQ(layoutFault(world.store.roots, &counts), QString());
    EXPECT_EQ(world.rootPageIds(), (QStringList{"f g a"}));
}

TEST(ItemDrag, ADropWithoutDragStateIsRefused) {
    ArrangingTestWorld world(twoPages());
    world.start();
    EXPECT_FALSE(world.arranging->acceptDrop({100, 50}));
    EXPECT_FALSE(world.arranging->validateDrop({100, 50}));
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

TEST(ItemDrag, ALayoutChangeDuringTheDragLeavesTheDraggedItemExactlyOnce) {
    // Another writer moves the dragged a1 to the second page while it is carried over b's page.
    ArrangingTestWorld world(twoPages());
    auto& vm = world.start();
    ASSERT_TRUE(world.beginDrag(1));
    world.restAt({vm.shownGridFrame().size.width - 20, 50}, 0.31);
    world.moveTo({vm.shownGridFrame().size.width / 2, vm.shownGridFrame().size.height - 5});
    world.advance(1);
    ASSERT_EQ(vm.currentPageIndex(), 1);
    world.store.setRootPages({page(QStringLiteral("p0"), {app(QStringLiteral("a0")), app(QStringLiteral("a2"))}),
                              page(QStringLiteral("p1"), {app(QStringLiteral("b0")), app(QStringLiteral("a1")),
                                                          app(QStringLiteral("b1")), app(QStringLiteral("b2"))})});
    world.advance(0.3);
    world.restAt(world.gapAfter(2), 0.2);
    EXPECT_TRUE(world.drop());
    // It lands where its placeholder stood, after b1, and nowhere else.
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a2", "b0 b1 a1 b2"}));
}

}  // namespace
}  // namespace tb::test
