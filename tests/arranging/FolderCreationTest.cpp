/*
 * Tests for making and opening folders by dragging. Each test builds a fresh ArrangingTestWorld
 * from a layout, starts it, and drives a drag in virtual time with beginDrag, moveTo, restAt and
 * advance, then ends it with drop or endOutside. Assertions read the bubble phase and creation
 * overlay from the controller, and whether a folder is shown and what it shows from the view
 * model. The final order is read from the store's first root page. The timings traced here show
 * the sequence: resting 0.55 s on an app grows the bubble, 0.5 s later it holds, 0.5 s later it
 * fades, and 0.2 s after that the target opens as a new folder.
 */
#include "ArrangingTestWorld.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

using Phase = ArrangingController::BubblePhase;

// One page with indices a0 = 0, a1 = 1, a2 = 2, the folder f = 3 and a3 = 4; f is titled Tools and
// holds x0 and x1, as the hover test shows.
RudidiveItem::List layout() {
    return {
        page(QStringLiteral("p0"), {app(QStringLiteral("a0")), app(QStringLiteral("a1")), app(QStringLiteral("a2")),
                                    folder(QStringLiteral("f"), QStringLiteral("Tools"), apps(QStringLiteral("x"), 2)),
                                    app(QStringLiteral("a3"))})};
}

// Returns the item at index on the first stored root page, or nullopt past its end, so tests can
// ASSERT on the result instead of indexing directly.
std::optional<RudidiveItem> storedItem(const ArrangingTestWorld& world, int index) {
    const auto& items = world.store.roots.front().children();
    return index < static_cast<int>(items.size()) ? std::optional<RudidiveItem>(items[static_cast<std::size_t>(index)])
                                                  : std::nullopt;
}

// Each case rests 0.4 s, moves by drift, then rests 0.15 s, for 0.55 s in all; only a move of more
// than ten points keeps the bubble from growing.
TEST(FolderCreation, RestingHalfASecondWithinTenPointsShowsTheBubbleAndElevenPointsRestartTheWait) {
    const struct {
        double drift;
        bool bubble;
    } cases[] = {{0, true}, {10, true}, {11, false}};
    for (const auto& c : cases) {
        ArrangingTestWorld world(layout());
        world.start();
        ASSERT_TRUE(world.beginDrag(0));
        const Point target = world.centre(2);
        world.moveTo(target);
        world.advance(0.4);
        world.moveTo({target.x + c.drift, target.y});
        world.advance(0.15);
        EXPECT_EQ(world.arranging->bubblePhase() == Phase::growing, c.bubble) << c.drift;
        if (!c.bubble) {
            // The wait starts over from the new anchor.
            world.moveTo({target.x + c.drift, target.y});
            // Measured from the re-anchoring move, the bubble is absent after 0.45 s and growing
            // after 0.55 s, which bounds the wait between the two.
            world.advance(0.45);
            EXPECT_EQ(world.arranging->bubblePhase(), Phase::none);
            world.advance(0.1);
            EXPECT_EQ(world.arranging->bubblePhase(), Phase::growing);
        }
    }
}

TEST(FolderCreation, TheDraggedItemsOwnCellAndFoldersDraggedOverAppsStartNothing) {
    ArrangingTestWorld world(layout());
    world.start();
    ASSERT_TRUE(world.beginDrag(0));
    // A rest of 1.2 s on the dragged item's own cell, far past the wait, still starts no bubble.
    world.restAt(world.centre(0), 1.2);
    EXPECT_EQ(world.arranging->bubblePhase(), Phase::none);
    EXPECT_FALSE(world.arranging->hoveringFolderItem());
    world.endOutside();

    // Index 3 is the folder, rested 2 s on a1: no bubble appears and no folder opens.
    ASSERT_TRUE(world.beginDrag(3));  // the folder
    world.restAt(world.centre(1), 2);
    EXPECT_EQ(world.arranging->bubblePhase(), Phase::none);
    EXPECT_FALSE(world.vm->isShowingFolder());
    world.endOutside();
    // Both drags ended outside, so the page keeps its starting order.
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a1 a2 f a3"}));
}

TEST(FolderCreation, DroppingOnTheBubbleMakesAClosedFolderOfTargetThenDraggedAtTheTargetsPlace) {
    ArrangingTestWorld world(layout());
    // Gives a2 a category, which the new folder's title is then expected to reflect as Games.
    world.workspace.categories[QStringLiteral("/apps/a2")] = QStringLiteral("public.app-category.games");
    world.start();
    ASSERT_TRUE(world.beginDrag(0));
    world.restAt(world.centre(2), 0.7);
    ASSERT_TRUE(world.arranging->isCreationOverlayVisible());
    EXPECT_TRUE(world.drop());
    EXPECT_FALSE(world.vm->isShowingFolder());
    // a0 left the page, so a2's old index 2 becomes 1, and the new folder takes that index.
    const auto made = storedItem(world, 1);
    ASSERT_TRUE(made && made->content().isFolder());
    EXPECT_EQ(made->title(), QStringLiteral("Games"));
    ASSERT_EQ(made->children().size(), 1u);
    EXPECT_EQ(ids(made->children().front().children()), (QStringList{"a2", "a0"}));
    EXPECT_EQ(ids(world.store.roots.front().children()).mid(0, 1), (QStringList{"a1"}));
    // Five items, minus a0 and a2, plus the new folder, gives four.
    EXPECT_EQ(world.store.roots.front().children().size(), 4u);
    // The bubble's end does not open anything afterwards.
    world.advance(2);
    EXPECT_FALSE(world.vm->isShowingFolder());
}

TEST(FolderCreation, WaitingForTheFadeOpensAFolderOfTheTargetAndTheDropLandsAtThePlaceholder) {
    ArrangingTestWorld world(layout());
    world.start();
    ASSERT_TRUE(world.beginDrag(0));
    // The test rests 0.55 s on a1, then steps through holding and fading until the folder opens
    // 1.2 s later.
    world.restAt(world.centre(1), 0.55);
    ASSERT_EQ(world.arranging->bubblePhase(), Phase::growing);
    world.advance(0.5);
    EXPECT_EQ(world.arranging->bubblePhase(), Phase::holding);
    world.advance(0.5);
    EXPECT_EQ(world.arranging->bubblePhase(), Phase::fading);
    world.advance(0.2);
    ASSERT_TRUE(world.vm->isShowingFolder());
    EXPECT_EQ(world.vm->activeFolder()->title(), QStringLiteral("Utilities"));
    EXPECT_EQ(world.shownIds(), (QStringList{"a1"}));
    // The drag survives the folder opening and is detached, flagged as having entered the folder
    // from the main grid.
    ASSERT_TRUE(world.state().drag());
    EXPECT_TRUE(world.state().drag()->isDetached());
    EXPECT_TRUE(world.state().drag()->enteredFolderFromMainGrid);
    // Stored already, holding only the target; the dragged item is carried.
    const auto made = storedItem(world, 0);
    ASSERT_TRUE(made && made->content().isFolder());
    EXPECT_EQ(ids(made->children().front().children()), (QStringList{"a1"}));
    // Before a1: the left band of its slot.
    const Rect frame = world.geometry().frameOfItem(0);
    // Three points inside a1's left edge falls within the folder grid's left band, so the
    // placeholder goes before a1.
    world.restAt({frame.minX() + 3, frame.midY()}, 0.1);
    EXPECT_EQ(world.shownIds(), (QStringList{"placeholder", "a1"}));
    EXPECT_TRUE(world.drop());
    EXPECT_EQ(ids(storedItem(world, 0)->children().front().children()), (QStringList{"a0", "a1"}));
    std::map<QString, int> counts;
    // An empty string from layoutFault means the stored layout passed every check.
    EXPECT_EQ(layoutFault(world.store.roots, &counts), QString());
}

TEST(FolderCreation, HoveringOverAFolderOpensItForTheDragAndAnUndroppedItemStaysInIt) {
    ArrangingTestWorld world(layout());
    world.start();
    // Index 4 is a3, and index 3 is the folder it hovers.
    ASSERT_TRUE(world.beginDrag(4));
    world.moveTo(world.centre(3));
    world.advance(0.51);
    ASSERT_TRUE(world.vm->isShowingFolder());
    EXPECT_EQ(world.view.folderTitle, QStringLiteral("Tools"));
    EXPECT_EQ(world.shownIds(), (QStringList{"x0", "x1"}));
    // While a3 is carried inside the folder, the root page no longer lists it.
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a1 a2 f"}));
    world.restAt(world.gapAfter(0), 0.1);
    // Released outside any grid: the folder closes with the item where its placeholder stood.
    world.endOutside();
    EXPECT_FALSE(world.vm->isShowingFolder());
    EXPECT_EQ(ids(storedItem(world, 3)->children().front().children()), (QStringList{"x0", "a3", "x1"}));
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 a1 a2 f"}));
}

TEST(FolderCreation, AFolderWithoutTitleOpensAsFolder) {
    // The folder is built with nullopt as its title.
    ArrangingTestWorld world({page(
        QStringLiteral("p0"), {app(QStringLiteral("a")),
                               RudidiveItem::makeFolder(QStringLiteral("f"), std::nullopt,
                                                        {page(QStringLiteral("fp"), {app(QStringLiteral("x"))})})})});
    world.start();
    ASSERT_TRUE(world.beginDrag(0));
    world.restAt(world.centre(1), 0.55);
    ASSERT_TRUE(world.vm->isShowingFolder());
    EXPECT_EQ(world.view.folderTitle, QStringLiteral("Folder"));
}

}  // namespace
}  // namespace tb::test
