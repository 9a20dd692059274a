/*
 * Unit tests of LauncherState on its own, with no view or scheduler. They check that an open
 * folder and a search each get their own pages while the main grid's page index is kept, that
 * placeholders are left out of the shown items, and how the drag phase answers its queries. Local
 * helpers build applications whose id and title match and read item ids back in order.
 */
#include "launcher/LauncherState.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tb {
namespace {

RudidiveItem app(const QString& id) {
    return RudidiveItem::makeApp(id, id, {id, 0, {}});
}

QStringList ids(const RudidiveItem::List& items) {
    QStringList result;
    for (const auto& item : items) {
        result << item.id();
    }
    return result;
}

LauncherState::Pages rootPages() {
    // Three root pages, of two, one and one items, so page index 2 is valid.
    return {{app("a0"), app("a1")}, {app("b0")}, {app("c0")}};
}

TEST(LauncherState, AnOpenFolderHasItsOwnPagesAndTheMainGridKeepsItsPage) {
    LauncherState state;
    state.setRootPages(rootPages(), 2);
    const RudidiveItem folder = RudidiveItem::makeFolder(
        "f", QString("Tools"), {RudidiveItem::makePage("fp", std::nullopt, {app("x0"), app("x1")})});
    // The folder opens with two display pages that differ from its one stored page, so the test
    // can tell displayed pages from storedPages.
    state.openFolder(folder, {{app("x0")}, {app("x1")}});
    EXPECT_EQ(state.pageIndex(), 0);
    EXPECT_EQ(state.rootPageIndex(), 2);
    EXPECT_EQ(state.openFolder()->storedPages, folder.children());
    // Edits of the shown grid reach the folder's pages only.
    state.setPageIndex(1);
    // Page 1 of the folder is replaced, and removing x0 empties folder page 0, while root page 0
    // still holds a0 and a1.
    state.setPage(1, {app("x1"), app("x2")});
    state.removeFromAllPages("x0");
    EXPECT_EQ(ids(state.pages()[0]), QStringList{});
    EXPECT_EQ(ids(state.itemsOfDisplayedPage()), (QStringList{"x1", "x2"}));
    EXPECT_EQ(ids(state.rootPages()[0]), (QStringList{"a0", "a1"}));
    EXPECT_EQ(state.rootPageIndex(), 2);
    // No search runs while a folder is shown, whatever the text.
    state.setSearchText("b");
    EXPECT_FALSE(state.isSearching());
    // Closing the folder restores root page 2, but the search text b is still set, so a search
    // with no results is now shown.
    state.closeFolder();
    EXPECT_EQ(state.pageIndex(), 2);
    EXPECT_EQ(ids(state.itemsOfDisplayedPage()), QStringList{});  // searching now: no results yet
    // Whitespace-only text ends the search, so root page 2 with c0 shows again.
    state.setSearchText("  ");
    EXPECT_EQ(ids(state.itemsOfDisplayedPage()), QStringList{"c0"});
}

TEST(LauncherState, ASearchRemembersTheMainGridsPageOnceAndReturnsToIt) {
    LauncherState state;
    state.setRootPages(rootPages(), 1);
    state.setSearchText("a");
    state.showSearchResults({{app("a0")}, {app("a1")}});
    // Moving to search page 1 leaves the remembered root page at 1.
    state.setDisplayedPageIndex(1);
    EXPECT_EQ(state.displayedPageIndex(), 1);
    EXPECT_EQ(state.rootPageIndex(), 1);  // the page turn was the search's
    // Refining the search keeps the page remembered first.
    state.setRootPages(rootPages(), 0);
    state.showSearchResults({{app("a0")}});
    EXPECT_EQ(state.displayedPageIndex(), 0);
    // The remembered page comes back, clamped to the pages there are now.
    state.setRootPages({{app("a0")}}, 0);
    state.setSearchText("");
    state.endSearch();
    EXPECT_EQ(state.rootPageIndex(), 0);
    EXPECT_TRUE(state.searchPages().empty());
    state.setRootPages(rootPages(), 2);
    // Even an empty result set gives back the page remembered when the search began, here 2.
    state.showSearchResults({});
    state.endSearch();
    EXPECT_EQ(state.rootPageIndex(), 2);
}

TEST(LauncherState, ShownItemsLeaveOutPlaceholdersAndTheDragPhaseSaysWhatRuns) {
    LauncherState state;
    // The placeholder sits between a0 and a1, so the shown items have two entries and index 2 is
    // past their end, which gives no selected id.
    state.setRootPages({{app("a0"), layout::makePlaceholder(), app("a1")}}, 0);
    state.showDisplayedPage();
    EXPECT_EQ(ids(state.shownItems()), (QStringList{"a0", "a1"}));
    state.setSelectedIndex(1);
    EXPECT_EQ(state.selectedItemId(), QStringLiteral("a1"));
    state.setSelectedIndex(2);
    EXPECT_EQ(state.selectedItemId(), std::nullopt);

    struct Case {
        DragSessionPhase phase;
        bool moving;
        bool active;
        DragSessionPhase afterStop;
    };
    // Only moving counts as moving; ending still counts as an active session; stopping item
    // movement turns moving into ending and leaves none and ending as they are.
    const Case cases[] = {
        {DragSessionPhase::none, false, false, DragSessionPhase::none},
        {DragSessionPhase::moving, true, true, DragSessionPhase::ending},
        {DragSessionPhase::ending, false, true, DragSessionPhase::ending},
    };
    for (const Case& c : cases) {
        state.setDragPhase(c.phase);
        EXPECT_EQ(state.isItemDragMoving(), c.moving);
        EXPECT_EQ(state.isDragSessionActive(), c.active);
        state.stopItemMovement();
        EXPECT_EQ(state.dragPhase(), c.afterStop);
    }
    // Drag details change only while there is a drag.
    state.setDragHoverIndex(3);
    EXPECT_FALSE(state.drag());
    state.setDrag(ItemDrag{app("a0"), 0, {0, std::nullopt}, std::nullopt, false});
    EXPECT_TRUE(state.drag()->isFromPage(0));
    // Clearing the source page makes the drag detached and no longer from page 0.
    state.setDragSourcePage(std::nullopt);
    EXPECT_TRUE(state.drag()->isDetached());
    EXPECT_FALSE(state.drag()->isFromPage(0));
}

}  // namespace
}  // namespace tb
