/*
 * Tests how a launcher folder opens, is renamed, is closed and is dragged into and out of while
 * the layout is being arranged. Each test builds a layout in an ArrangingTestWorld and calls
 * world.start() to get the view controller. It then moves virtual time with advance and restAt and
 * drives drags with beginDrag, moveTo, drop and endOutside. The assertions check what the panel
 * shows, what the view log recorded and what world.store holds afterwards. The shared layout()
 * puts folder f at index 1 between apps a0 and a1, with x0, x1 and x2 on its page fp.
 */
#include "ArrangingTestWorld.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

// The title defaults to "Tools". Passing std::nullopt gives an untitled folder, which the renaming
// cases use to check the fallback label.
RudidiveItem::List layout(std::optional<QString> title = QStringLiteral("Tools")) {
    return {page(QStringLiteral("p0"),
                 {app(QStringLiteral("a0")),
                  RudidiveItem::makeFolder(QStringLiteral("f"), title,
                                           {page(QStringLiteral("fp"), apps(QStringLiteral("x"), 3))}),
                  app(QStringLiteral("a1"))})};
}

// Looks only at the direct children of each root page, so it finds f only while f sits on a root
// page. It returns nullptr once the folder has left the store, which lets tests assert that a
// folder was removed. The pointer points into world.store.roots, so the tests call this again
// after each change instead of keeping the result.
const RudidiveItem* storedFolder(const ArrangingTestWorld& world) {
    for (const auto& root : world.store.roots) {
        for (const auto& item : root.children()) {
            if (item.id() == QStringLiteral("f")) {
                return &item;
            }
        }
    }
    return nullptr;
}

// The second argument false takes the delayed path. The folder is still closed at 0.11 s and open
// at 0.13 s, so the tap delay falls between the two. The Return key at the end opens the folder
// without any advance.
TEST(OpenFolder, AClickOpensAfterTheTapDelayAndReturnAtOnce) {
    ArrangingTestWorld world(layout());
    auto& vm = world.start();
    vm.activateItem(1, false);
    world.advance(0.11);
    EXPECT_FALSE(vm.isShowingFolder());
    world.advance(0.02);
    EXPECT_TRUE(vm.isShowingFolder());
    EXPECT_EQ(world.shownIds(), (QStringList{"x0", "x1", "x2"}));
    vm.closeFolder();
    world.advance(1);
    EXPECT_FALSE(vm.isShowingFolder());
    // Selecting the folder and focusing the grid must both happen first, so that the Return key
    // acts on the selected folder icon.
    vm.selectItem(1);
    vm.focusGrid();
    world.key(KeyEvent::Key::returnKey);
    EXPECT_TRUE(vm.isShowingFolder());
}

// The drag begins before the tap delay runs out, and 0.3 s is well past that delay, so a folder
// that is still closed shows the pending open was dropped rather than only postponed.
TEST(OpenFolder, ADragStartingWithinTheTapDelayCancelsTheOpening) {
    ArrangingTestWorld world(layout());
    auto& vm = world.start();
    vm.activateItem(1, false);
    ASSERT_TRUE(world.beginDrag(1));
    world.advance(0.3);
    EXPECT_FALSE(vm.isShowingFolder());
}

TEST(OpenFolder, ClosingBeforeTheHeaderAndGridStepsVoidsThem) {
    ArrangingTestWorld world(layout());
    auto& vm = world.start();
    // Passing true opens the folder at once but leaves the header and grid steps scheduled.
    // Clearing the log means only the steps that follow are checked. Closing before any advance is
    // what voids those steps.
    vm.activateItem(1, true);
    world.view.log.clear();
    vm.closeFolder();
    world.advance(1);
    EXPECT_FALSE(world.view.log.contains(QStringLiteral("panel header in")));
    EXPECT_FALSE(world.view.log.contains(QStringLiteral("panel grid in")));
    // The folder's icon is on the shown page: the panel shrinks into it and it is selected.
    EXPECT_TRUE(world.view.log.contains(QStringLiteral("panel dismiss into icon")));
    EXPECT_EQ(vm.selectedIndex(), 1);

    // Opening again afterwards shows the voided steps do not stop later opens from running them.
    vm.activateItem(1, true);
    world.advance(1);
    EXPECT_TRUE(world.view.log.contains(QStringLiteral("panel header in")));
    EXPECT_TRUE(world.view.log.contains(QStringLiteral("panel grid in")));
}

// With " Work \n", the name is trimmed to "Work" and stored. A name that is only blank leaves the
// stored title as it was, and an untitled folder is shown as "Folder". The shown label is checked
// only when the store kept its title or has none, because in the first case the label keeps the
// untrimmed text.
TEST(OpenFolder, RenamingTrimsTheNameAndRefusesBlankNames) {
    const struct {
        std::optional<QString> stored;
        const char* typed;
        std::optional<QString> expectedStored;
        const char* expectedShown;
    } cases[] = {
        {QStringLiteral("Tools"), " Work \n", QStringLiteral("Work"), "Tools"},  // the label keeps what was typed
        {QStringLiteral("Tools"), "   ", QStringLiteral("Tools"), "Tools"},
        {std::nullopt, "  ", std::nullopt, "Folder"},
        {std::nullopt, "", std::nullopt, "Folder"},
    };
    for (const auto& c : cases) {
        ArrangingTestWorld world(layout(c.stored));
        auto& vm = world.start();
        vm.activateItem(1, true);
        // The typed text is put into the view's field before the editing-ended call, standing in
        // for what the user left in the label.
        world.view.folderTitle = QString::fromUtf8(c.typed);
        world.arranging->folderTitleEditingEnded(QString::fromUtf8(c.typed));
        world.advance(1);
        ASSERT_TRUE(storedFolder(world));
        EXPECT_EQ(storedFolder(world)->title(), c.expectedStored) << c.typed;
        if (!c.expectedStored || c.expectedStored == c.stored) {
            EXPECT_EQ(world.view.folderTitle, QString::fromUtf8(c.expectedShown)) << c.typed;
        }
        // Renaming, whether it is accepted or refused, leaves the folder open.
        EXPECT_EQ(vm.isShowingFolder(), true);
    }
}

// Cancelling throws away the half-typed label, puts back the stored title, returns focus to the
// grid and writes nothing to the store.
TEST(OpenFolder, EscapeWhileEditingRestoresTheName) {
    ArrangingTestWorld world(layout());
    auto& vm = world.start();
    vm.activateItem(1, true);
    world.view.folderTitle = QStringLiteral("Half typed");
    world.arranging->folderTitleEditingCancelled();
    EXPECT_EQ(world.view.folderTitle, QStringLiteral("Tools"));
    EXPECT_EQ(vm.firstResponder(), LauncherViewController::Responder::grid);
    EXPECT_EQ(storedFolder(world)->title(), QStringLiteral("Tools"));
}

// The drag carries x1, the item at index 1 inside the folder. Leaving the grid for 0.45 s is not
// enough to close it. Coming back over the grid resets the timer, so only the 0.51 s after the
// second exit counts.
TEST(OpenFolder, DraggingOutForHalfASecondClosesTheFolderWhichKeepsTheRest) {
    ArrangingTestWorld world(layout());
    auto& vm = world.start();
    vm.activateItem(1, true);
    ASSERT_TRUE(world.beginDrag(1));
    world.arranging->dragExitedFolderGrid();
    world.advance(0.45);
    EXPECT_TRUE(vm.isShowingFolder());
    // Back over the folder grid stops the exit; leaving again starts it over.
    world.moveTo(world.centre(0));
    world.arranging->dragExitedFolderGrid();
    world.advance(0.51);
    // Once the folder closes, the drag is detached from it and the store already holds the folder
    // without x1.
    ASSERT_FALSE(vm.isShowingFolder());
    ASSERT_TRUE(world.state().drag());
    EXPECT_TRUE(world.state().drag()->isDetached());
    EXPECT_EQ(ids(storedFolder(world)->children().front().children()), (QStringList{"x0", "x2"}));
    // For 0.8 s no hover over items starts anything.
    EXPECT_TRUE(world.arranging->justExitedFolder());
    // The 0.7 s rest over item 0 stays inside the 0.8 s cooldown, so no folder hover and no bubble
    // begins.
    world.restAt(world.centre(0), 0.7);
    EXPECT_FALSE(world.arranging->isFolderHoverPending());
    EXPECT_EQ(world.arranging->bubblePhase(), ArrangingController::BubblePhase::none);
    // 0.7 + 0.2 = 0.9 s, which is past the cooldown. Dropping after the third root item then puts
    // x1 at the end of the page.
    world.advance(0.2);
    EXPECT_FALSE(world.arranging->justExitedFolder());
    world.restAt(world.gapAfter(2), 0.2);
    EXPECT_TRUE(world.drop());
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 f a1 x1"}));
}

// The folder holds only x, so dragging x out leaves it empty.
TEST(OpenFolder, DraggingTheLastApplicationOutRemovesTheFolder) {
    ArrangingTestWorld world(
        {page(QStringLiteral("p0"), {app(QStringLiteral("a0")),
                                     folder(QStringLiteral("f"), QStringLiteral("F"), {app(QStringLiteral("x"))})})});
    auto& vm = world.start();
    vm.activateItem(1, true);
    ASSERT_TRUE(world.beginDrag(0));
    world.arranging->dragExitedFolderGrid();
    world.advance(0.6);
    // An emptied folder is taken out of the store, not just out of the view.
    EXPECT_FALSE(storedFolder(world));
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0"}));
    // Released outside: the item comes back to the shown page rather than to a folder that is gone.
    world.endOutside();
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 x"}));
}

// Dropping x0 after the gap at index 2 moves it to the end of the folder page. The store gets the
// new order at once and keeps the page id fp.
TEST(OpenFolder, ADropInsideIsWrittenAndAFolderRemovedFromTheStoreCloses) {
    ArrangingTestWorld world(layout());
    auto& vm = world.start();
    vm.activateItem(1, true);
    ASSERT_TRUE(world.beginDrag(0));
    world.restAt(world.gapAfter(2), 0.1);
    EXPECT_TRUE(world.drop());
    EXPECT_TRUE(vm.isShowingFolder());
    EXPECT_EQ(ids(storedFolder(world)->children().front().children()), (QStringList{"x1", "x2", "x0"}));
    EXPECT_EQ(storedFolder(world)->children().front().id(), QStringLiteral("fp"));
    // The root pages are replaced from outside with a layout that has no f. The open panel then
    // closes because its folder is gone.
    world.store.setRootPages({page(QStringLiteral("p0"), {app(QStringLiteral("a0"))})});
    world.advance(0.3);
    EXPECT_FALSE(vm.isShowingFolder());
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// Two folders, so that once f disappears another folder is left to spring open during the same
// drag.
TEST(OpenFolder, AnItemWhoseFolderVanishedDuringTheDragIsNotLostWhenTheDragIsCancelled) {
    ArrangingTestWorld world(
        {page(QStringLiteral("p0"),
              {app(QStringLiteral("a0")), folder(QStringLiteral("f"), QStringLiteral("F"), {app(QStringLiteral("x"))}),
               folder(QStringLiteral("g"), QStringLiteral("G"), {app(QStringLiteral("y"))})})});
    auto& vm = world.start();
    vm.activateItem(1, true);
    ASSERT_TRUE(world.beginDrag(0));
    world.arranging->dragExitedFolderGrid();
    world.advance(0.6);
    ASSERT_EQ(world.rootPageIds(), (QStringList{"a0 g"}));  // f went with its last item
    // The extra 0.8 s lets the cooldown from leaving f run out, so hovering can open a folder
    // again.
    world.advance(0.8);                                     // the hover cooldown ends
    // With f gone, g has moved to index 1, and resting on it for 0.51 s opens it while x is still
    // carried.
    world.moveTo(world.centre(1));
    world.advance(0.51);
    ASSERT_TRUE(vm.isShowingFolder());
    EXPECT_EQ(vm.activeFolder()->id(), QStringLiteral("g"));
    // Released outside: it cannot go back to f, so it stays on the shown root page.
    world.endOutside();
    EXPECT_FALSE(vm.isShowingFolder());
    EXPECT_EQ(world.rootPageIds(), (QStringList{"a0 g x"}));
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// The platform's drag interface can begin a drag while another item is still carried; the
// carried one ends as a cancelled drag first and is never lost.
TEST(OpenFolder, ADragBegunWhileAnItemIsCarriedEndsTheCarriedOneAsCancelled) {
    // layoutFault returns an empty string for a sound layout and fills counts. Requiring exactly
    // one of each app catches an item that was lost or duplicated.
    const auto expectEveryAppOnce = [](const ArrangingTestWorld& world) {
        std::map<QString, int> counts;
        EXPECT_EQ(layoutFault(world.store.roots, &counts), QString());
        for (const char* id : {"a0", "a1", "x0", "x1", "x2"}) {
            EXPECT_EQ(counts[QString::fromLatin1(id)], 1) << id;
        }
    };
    {
        // Carried in from the main grid: cancelling keeps a1 where its placeholder stood and
        // closes the folder, so the item pressed inside it is gone and no new drag begins.
        ArrangingTestWorld world(layout());
        auto& vm = world.start();
        // Index 2 is a1 on the root page. Resting 0.55 s over the folder at index 1 springs it
        // open with a1 carried inside.
        ASSERT_TRUE(world.beginDrag(2));
        world.restAt(world.centre(1), 0.55);
        ASSERT_TRUE(vm.isShowingFolder());
        world.restAt(world.gapAfter(0), 0.1);
        // The placeholder for a1 stands at index 1, so index 3 is x1. The platform asks for a
        // writer for that item and gets none.
        ASSERT_EQ(world.shownIds(), (QStringList{"x0", "placeholder", "x1", "x2"}));
        EXPECT_FALSE(world.arranging->pasteboardWriterForItem(3).has_value());
        // After a second the carried drag has ended as cancelled and the folder is closed. a1 is
        // stored where its placeholder stood.
        world.advance(1);
        EXPECT_FALSE(world.state().drag().has_value());
        EXPECT_FALSE(vm.isShowingFolder());
        EXPECT_EQ(ids(storedFolder(world)->children().front().children()), (QStringList{"x0", "a1", "x1", "x2"}));
        expectEveryAppOnce(world);
    }
    {
        // Carried inside the open folder: x0 goes back and the new drag of x2 begins.
        ArrangingTestWorld world(layout());
        auto& vm = world.start();
        vm.activateItem(1, true);
        // x0 is moved to the end, which makes the shown order x1, x2, x0. Index 1 is then x2, and
        // it gets a writer, so a second drag can begin.
        ASSERT_TRUE(world.beginDrag(0));
        world.restAt(world.gapAfter(2), 0.1);
        ASSERT_EQ(world.shownIds(), (QStringList{"x1", "x2", "x0"}));
        ASSERT_TRUE(world.arranging->pasteboardWriterForItem(1).has_value());
        world.arranging->draggingSessionWillBegin();
        // The cancellation of the carried x0 is queued, and running the ready work lets it finish
        // before x2's drag is checked.
        world.scheduler.runReady();
        ASSERT_TRUE(world.state().drag().has_value());
        EXPECT_EQ(world.state().drag()->item.id(), QStringLiteral("x2"));
        world.restAt(world.gapAfter(0), 0.1);
        EXPECT_TRUE(world.drop());
        world.advance(1);
        // x0 goes back to the front. x2 is dropped after the gap at index 0, which leaves x1 last.
        EXPECT_EQ(ids(storedFolder(world)->children().front().children()), (QStringList{"x0", "x2", "x1"}));
        expectEveryAppOnce(world);
    }
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// Cutting an open folder's pages again for a new window size or grid setting writes them to the
// layout at once, keeping the items in order and the first page's id.
TEST(OpenFolder, AnOpenFolderCutAgainIsStoredAsShown) {
    // Forty apps do not fit on one page at the starting size. The first shown page holds 36 of
    // them.
    ArrangingTestWorld world({page(QStringLiteral("p0"),
                                   {folder(QStringLiteral("f"), QStringLiteral("F"), apps(QStringLiteral("x"), 40))})});
    auto& vm = world.start();
    vm.activateItem(0, true);
    const auto storedPageSizes = [&world] {
        std::vector<std::size_t> sizes;
        for (const auto& folderPage : storedFolder(world)->children()) {
            sizes.push_back(folderPage.children().size());
        }
        return sizes;
    };
    ASSERT_EQ(vm.pages()[0].size(), 36u);
    // 10 × 3 gives 30 slots, so the stored folder becomes pages of 30 and 10 as soon as relayout
    // returns.
    vm.relayout({1000, 700});  // 10 × 3
    EXPECT_EQ(storedPageSizes(), (std::vector<std::size_t>{30, 10}));
    // The first folder page keeps its id, f-p, after being cut again.
    EXPECT_EQ(storedFolder(world)->children().front().id(), QStringLiteral("f-p"));
    // 85 slots take all 40 items, so the stored folder collapses to a single page. Setting rows
    // and then columns each cuts the pages again.
    world.settings->rows.set(9);  // 17 × 5
    world.settings->columns.set(9);
    EXPECT_EQ(storedPageSizes(), (std::vector<std::size_t>{40}));
    // Joining the stored pages must give back x0 to x39 in their first order.
    QStringList stored;
    for (const auto& folderPage : storedFolder(world)->children()) {
        stored << ids(folderPage.children());
    }
    EXPECT_EQ(stored, ids(apps(QStringLiteral("x"), 40)));
}

}  // namespace
}  // namespace tb::test
