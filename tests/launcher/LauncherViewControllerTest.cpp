#include "LauncherTestWorld.h"

#include "launcher/FlowLayoutGeometry.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

using Key = KeyEvent::Key;

TEST(LauncherPages, RootPagesAreCutForTheGridAndOnlyNonEmptyPagesShow) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 40)),
                             page(QStringLiteral("empty"), {}), app(QStringLiteral("loose")),
                             page(QStringLiteral("p1"), apps(QStringLiteral("b"), 3))});
    auto& vm = world.show();
    ASSERT_EQ(vm.pages().size(), 2u);
    EXPECT_EQ(vm.pages()[0].size(), 35u);
    // The 5 carried items come first, then the next page's own items.
    EXPECT_EQ(ids(vm.pages()[1]).mid(0, 6), (QStringList{"a35", "a36", "a37", "a38", "a39", "b0"}));
    EXPECT_EQ(world.view.numberOfPages, 2);
    EXPECT_EQ(world.view.items.size(), 35u);
}

TEST(LauncherPages, EmptyLayoutShowsOneEmptyPageWithoutDots) {
    LauncherTestWorld world;
    auto& vm = world.show();
    EXPECT_EQ(vm.pages().size(), 1u);
    EXPECT_TRUE(vm.filteredItems().empty());
    EXPECT_TRUE(world.view.isPageControlHidden());
}

TEST(LauncherPages, StoreChangesReloadOnceAfterTheDebounceAndKeepThePage) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 35)),
                             page(QStringLiteral("p1"), apps(QStringLiteral("b"), 2))});
    auto& vm = world.show();
    vm.goToPage(1);
    world.scheduler.advance(seconds(1));
    world.store.setRootPages({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 35)),
                              page(QStringLiteral("p1"), apps(QStringLiteral("c"), 1))});
    world.scheduler.advance(seconds(0.1));
    world.store.setRootPages({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 35)),
                              page(QStringLiteral("p1"), apps(QStringLiteral("d"), 1))});
    world.scheduler.advance(seconds(0.19));
    EXPECT_EQ(world.shownIds(), (QStringList{"b0", "b1"}));  // not yet
    world.scheduler.advance(seconds(0.01));
    EXPECT_EQ(world.shownIds(), (QStringList{"d0"}));
    EXPECT_EQ(vm.currentPageIndex(), 1);
}

TEST(LauncherPages, LayoutResetReturnsToTheFirstPage) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 35)),
                             page(QStringLiteral("p1"), apps(QStringLiteral("b"), 2))});
    auto& vm = world.show();
    vm.goToPage(1);
    world.scheduler.advance(seconds(1));
    world.store.layoutReset.notify();
    EXPECT_EQ(vm.currentPageIndex(), 0);
}

TEST(LauncherPages, GridSettingChangeRecutsThePages) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 35))});
    auto& vm = world.show();
    world.settings->rows.set(6);
    world.settings->columns.set(6);
    EXPECT_EQ(vm.pages().size(), 1u);  // 36 fit: nothing to split, nothing merged
    world.settings->rows.set(5);
    world.settings->columns.set(6);
    ASSERT_EQ(vm.pages().size(), 2u);
    EXPECT_EQ(vm.pages()[1].size(), 5u);
}

TEST(LauncherSearch, DebouncedTrimmedCaseInsensitiveAndFlattened) {
    LauncherTestWorld world({page(QStringLiteral("p0"), {app(QStringLiteral("mail"), QStringLiteral("Mail")),
                                                         folder(QStringLiteral("f"), QStringLiteral("Maps folder"),
                                                                {app(QStringLiteral("maps"), QStringLiteral("Maps"))}),
                                                         RudidiveItem::makeApp(QStringLiteral("untitled"), std::nullopt,
                                                                               {QStringLiteral("untitled"), 0, {}}),
                                                         app(QStringLiteral("music"), QStringLiteral("Music Maker"))}),
                             page(QStringLiteral("p1"), {app(QStringLiteral("ma"), QStringLiteral("MA"))})});
    auto& vm = world.show();
    world.type(QStringLiteral("  MA"));
    world.scheduler.advance(seconds(0.19));
    EXPECT_FALSE(vm.searchPages().size() > 0 && !vm.searchPages()[0].empty());
    world.scheduler.advance(seconds(0.01));
    // Folder contents at the folder's place; the folder itself and the untitled app never match.
    EXPECT_EQ(world.shownIds(), (QStringList{"mail", "maps", "music", "ma"}));
    EXPECT_EQ(vm.selectedIndex(), 0);

    const struct {
        QString query;
        QStringList found;
    } cases[] = {
        {QStringLiteral("music ma"), {"music"}},
        {QStringLiteral("musicma"), {}},
        {QStringLiteral("folder"), {}},
        {QStringLiteral("untitled"), {}},
    };
    for (const auto& c : cases) {
        vm.searchFieldTextChanged(c.query);
        world.scheduler.advance(seconds(0.2));
        EXPECT_EQ(world.shownIds(), c.found) << c.query.toStdString();
    }
    EXPECT_EQ(vm.searchPages().size(), 1u);
    EXPECT_EQ(vm.selectedIndex(), std::nullopt);
    EXPECT_TRUE(world.view.isPageControlHidden());
}

TEST(LauncherSearch, CanonicalEquivalenceWithoutFoldingAccents) {
    const QString precomposed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    LauncherTestWorld world(
        {page(QStringLiteral("p0"), {app(QStringLiteral("pre"), precomposed), app(QStringLiteral("de"), decomposed),
                                     app(QStringLiteral("plain"), QStringLiteral("Cafeteria")),
                                     app(QStringLiteral("tilde"), QStringLiteral("Q\u0303"))})});
    auto& vm = world.show();
    const struct {
        QString query;
        QStringList found;
    } cases[] = {
        {QStringLiteral("caf\u00e9"), {"pre", "de"}},
        {QStringLiteral("CAFE\u0301"), {"pre", "de"}},
        {QStringLiteral("cafe"), {"plain"}},  // "e" does not find "é"
        {QStringLiteral("caf"), {"pre", "de", "plain"}},
        {QStringLiteral("q"), {}},  // "q" + U+0303 has no precomposed form, and "q" stops inside it
        {QStringLiteral("q\u0303"), {"tilde"}},
    };
    for (const auto& c : cases) {
        vm.searchFieldTextChanged(c.query);
        world.scheduler.advance(seconds(0.2));
        EXPECT_EQ(world.shownIds(), c.found) << c.query.toStdString();
    }
}

TEST(LauncherSearch, ResultPagesAndTheRememberedRootPage) {
    RudidiveItem::List roots;
    for (int p = 0; p < 3; ++p) {
        roots.push_back(page(QStringLiteral("p%1").arg(p), apps(QStringLiteral("x%1-").arg(p), 35)));
    }
    LauncherTestWorld world(roots);
    auto& vm = world.show();
    vm.goToPage(2);
    world.scheduler.advance(seconds(1));
    vm.searchFieldTextChanged(QStringLiteral("x"));
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(vm.displayedPages().size(), 3u);  // 105 matches on 35-item pages
    EXPECT_EQ(vm.displayedPageIndex(), 0);
    // While searching the layout loses its last page; clearing lands on the last one left.
    world.store.setRootPages({roots[0]});
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(vm.displayedPages().size(), 1u);
    vm.searchFieldTextChanged(QStringLiteral("  "));
    world.scheduler.advance(seconds(0.2));
    EXPECT_FALSE(vm.isSearching());
    EXPECT_EQ(vm.currentPageIndex(), 0);

    // The 36th result is on the second result page; right arrow from the 35th goes there.
    world.store.setRootPages(roots);
    world.scheduler.advance(seconds(0.2));
    vm.searchFieldTextChanged(QStringLiteral("x0-"));
    world.scheduler.advance(seconds(0.2));
    ASSERT_EQ(vm.displayedPages().size(), 1u);  // x0-0 … x0-34: 35 results
    vm.searchFieldTextChanged(QStringLiteral("x"));
    world.scheduler.advance(seconds(0.2));
    vm.selectItem(34);
    world.key(Key::right);
    EXPECT_EQ(vm.displayedPageIndex(), 1);
    EXPECT_EQ(vm.selectedIndex(), 0);
    // Page commands are ignored while a search is shown.
    vm.previousPageCommand();
    EXPECT_EQ(vm.displayedPageIndex(), 1);
}

TEST(LauncherKeyboard, TypingIntoTheGridMovesToTheSearchField) {
    LauncherTestWorld world({page(QStringLiteral("p0"), {app(QStringLiteral("safari"), QStringLiteral("Safari")),
                                                         app(QStringLiteral("notes"), QStringLiteral("Notes"))})});
    auto& vm = world.show();
    vm.focusGrid();
    world.type(QStringLiteral(" "));
    EXPECT_EQ(vm.firstResponder(), LauncherViewController::Responder::searchField);
    EXPECT_EQ(vm.searchText(), QStringLiteral(" "));
    world.scheduler.advance(seconds(0.2));
    EXPECT_FALSE(vm.isSearching());
    vm.focusGrid();
    world.type(QStringLiteral("s"));
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(world.view.searchText, QStringLiteral(" s"));
    EXPECT_EQ(world.shownIds(), (QStringList{"safari", "notes"}));  // both titles hold an "s"
    // Return opens the first result: the launcher hides, and the app opens 0.2 s later.
    world.key(Key::returnKey);
    EXPECT_EQ(world.hides, 1);
    EXPECT_EQ(world.printed, (QStringList{"Launch app: safari"}));
    EXPECT_TRUE(world.workspace.calls.isEmpty());
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(world.workspace.calls, (QStringList{"open /apps/safari"}));
}

TEST(LauncherSearch, AWaitingSearchPreparesItsFirstPageOfResults) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("x"), 35)),
                             page(QStringLiteral("p1"), apps(QStringLiteral("xy"), 10))});
    auto& vm = world.show();
    // Prepared while the search still waits: what the results' first page will show.
    vm.searchFieldTextChanged(QStringLiteral("x1"));
    ASSERT_EQ(world.shownIds().size(), 35);  // the grid still shows the first page
    const QStringList prepared = ids(world.view.preparedItems);
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(prepared, world.shownIds());
    EXPECT_EQ(prepared.size(), 11);  // x1, x10 … x19
    // Only the first page: "x" matches all 45 items, a 7 × 5 page holds 35.
    vm.searchFieldTextChanged(QStringLiteral("x"));
    EXPECT_EQ(world.view.preparedItems.size(), 35u);
    // Only spaces: no search, nothing to prepare.
    world.view.preparedItems.clear();
    vm.searchFieldTextChanged(QStringLiteral("   "));
    EXPECT_TRUE(world.view.preparedItems.empty());
}

TEST(LauncherKeyboard, ReturnRightAfterTypingOpensTheFirstResultOfTheTypedText) {
    LauncherTestWorld world({page(QStringLiteral("p0"), {app(QStringLiteral("safari"), QStringLiteral("Safari")),
                                                         app(QStringLiteral("notes"), QStringLiteral("Notes"))})});
    auto& vm = world.show();
    // "s" finds both and selects Safari; "no" typed quickly after must not open Safari.
    vm.searchFieldTextChanged(QStringLiteral("s"));
    world.scheduler.advance(seconds(0.3));
    ASSERT_EQ(vm.selectedIndex(), 0);
    vm.searchFieldTextChanged(QStringLiteral("no"));
    world.scheduler.advance(seconds(0.05));
    world.key(Key::returnKey);
    EXPECT_EQ(world.printed, (QStringList{"Launch app: notes"}));
    EXPECT_EQ(world.shownIds(), (QStringList{"notes"}));
    // A text with no match opens nothing, also when Return comes before the search ran.
    vm.searchFieldTextChanged(QStringLiteral("zz"));
    world.key(Key::returnKey);
    EXPECT_EQ(world.printed.size(), 1);
}

TEST(LauncherKeyboard, ArrowsFollowFocusAndModifiers) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 35)),
                             page(QStringLiteral("p1"), apps(QStringLiteral("b"), 3))});
    auto& vm = world.show();
    // Search field focused: every arrow navigates; the first selects item 0.
    world.key(Key::down);
    EXPECT_EQ(vm.selectedIndex(), 0);
    world.key(Key::down);
    EXPECT_EQ(vm.selectedIndex(), 7);
    world.key(Key::up, KeyEvent::shift);
    EXPECT_EQ(vm.selectedIndex(), 0);
    world.key(Key::right, KeyEvent::command);  // passed on: nothing
    EXPECT_EQ(vm.selectedIndex(), 0);
    // Grid focused: up and down do nothing in the main grid, left and right still work.
    vm.focusGrid();
    world.key(Key::down);
    EXPECT_EQ(vm.selectedIndex(), 0);
    world.key(Key::right);
    EXPECT_EQ(vm.selectedIndex(), 1);
    // Left from item 0 of the second page goes back and selects the last item.
    vm.goToPage(1);
    world.scheduler.advance(seconds(1));
    world.key(Key::left);
    EXPECT_EQ(vm.selectedIndex(), 0);
    world.key(Key::left);
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(vm.currentPageIndex(), 0);
    EXPECT_EQ(vm.selectedIndex(), 34);
    // Return with nothing selected is swallowed.
    world.view.reloadGrid({});
    vm.reloadPages(0, false);
    world.key(Key::returnKey);
    EXPECT_EQ(world.hides, 0);
}

TEST(LauncherEscape, ClosesTheFolderThenClearsTheSearchThenHides) {
    LauncherTestWorld world(
        {page(QStringLiteral("p0"), {folder(QStringLiteral("f"), QStringLiteral("Work"), apps(QStringLiteral("w"), 40)),
                                     app(QStringLiteral("wiki"), QStringLiteral("Wiki"))})});
    auto& vm = world.show();
    vm.activateItem(0, true);
    ASSERT_TRUE(vm.isShowingFolder());
    EXPECT_EQ(vm.pages().size(), 2u);  // 40 on the 1152 × 704 folder grid of 9 × 4: 36 and 4
    world.type(QStringLiteral("w"));
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(vm.filteredItems().size(), 36u);  // the folder is not filtered
    world.key(Key::escape);
    EXPECT_FALSE(vm.isShowingFolder());
    world.scheduler.advance(seconds(0.2));
    EXPECT_TRUE(vm.isSearching());
    world.key(Key::escape);
    world.key(Key::escape, KeyEvent::none, true);  // held: nothing more
    EXPECT_EQ(vm.searchText(), QString());
    EXPECT_EQ(world.hides, 0);
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(world.shownIds(), (QStringList{"f", "wiki"}));
    world.key(Key::escape);
    EXPECT_EQ(world.hides, 1);
}

TEST(LauncherPointer, ClicksLongPressesAndEmptySpace) {
    LauncherTestWorld world(
        {page(QStringLiteral("p0"), {app(QStringLiteral("a"), QStringLiteral("A")),
                                     folder(QStringLiteral("f"), QStringLiteral("F"), apps(QStringLiteral("x"), 2))})});
    auto& vm = world.show();
    const auto frames = FlowLayoutGeometry(vm.flowLayout(), vm.shownGridFrame().size.width).itemFrames(2);
    // Pressed on one item, released on another: nothing.
    vm.gridMouseDown(frames[0].center());
    vm.gridMouseUp(frames[1].center());
    EXPECT_TRUE(world.printed.isEmpty());
    // A long press enters edit mode and its release opens nothing.
    vm.gridMouseDown(frames[0].center());
    world.scheduler.advance(seconds(1.5));
    EXPECT_TRUE(vm.isWiggleActive());
    vm.gridMouseUp(frames[0].center());
    EXPECT_TRUE(world.printed.isEmpty());
    // Opening the item menu stops the wiggle; a folder's menu offers Open alone.
    vm.showItemMenu(1);
    EXPECT_FALSE(vm.isWiggleActive());
    EXPECT_EQ(world.view.log.last(), QStringLiteral("menu Open"));
    vm.chooseItemMenuAction(ItemMenu::Action::reveal);
    EXPECT_FALSE(vm.isShowingFolder());
    vm.chooseItemMenuAction(ItemMenu::Action::open);
    EXPECT_TRUE(vm.isShowingFolder());
    vm.closeFolder();
    // A click that moved more than 2 points still opens; a folder opens 0.12 s after a click.
    vm.gridMouseDown(frames[1].center());
    vm.gridMouseDragged(frames[1].center() + Point{3, 3});
    vm.gridMouseUp(frames[1].center() + Point{3, 3});
    world.scheduler.advance(seconds(0.11));
    EXPECT_FALSE(vm.isShowingFolder());
    world.scheduler.advance(seconds(0.01));
    EXPECT_TRUE(vm.isShowingFolder());
    // In the folder, empty space does not hide the launcher; in the main grid a short press does.
    vm.gridMouseDown({1, 1});
    vm.gridMouseUp({1, 1});
    EXPECT_EQ(world.hides, 0);
    vm.closeFolder();
    const struct {
        double travel;
        int hides;
    } cases[] = {{4, 1}, {-4, 2}, {5, 2}};
    for (const auto& c : cases) {
        vm.gridMouseDown({1, 1});
        vm.gridMouseDragged({1 + c.travel, 1});
        vm.gridMouseUp({1 + c.travel, 1});
        world.scheduler.advance(seconds(1));
        EXPECT_EQ(world.hides, c.hides) << c.travel;
        EXPECT_TRUE(vm.transitions().state().isIdle());
    }
}

TEST(LauncherActions, LaunchRevealAndFailures) {
    LauncherTestWorld world({page(QStringLiteral("p0"), {app(QStringLiteral("gone")), app(QStringLiteral("there"))})});
    world.workspace.missing << QStringLiteral("gone");
    world.workspace.openFailure = QStringLiteral("no such file");
    auto& vm = world.show();
    vm.activateItem(0, false);
    world.scheduler.advance(seconds(0.5));
    EXPECT_TRUE(world.workspace.calls.isEmpty());  // nowhere to be found: nothing happens
    vm.activateItem(1, false);
    world.scheduler.advance(seconds(0.5));
    EXPECT_EQ(world.printed,
              (QStringList{"Launch app: gone", "Launch app: there", "Failed to launch app: no such file"}));
    vm.showItemMenu(1);
    EXPECT_EQ(world.view.log.last(), QStringLiteral("menu Open | - | Reveal in Finder"));
    vm.chooseItemMenuAction(ItemMenu::Action::reveal);
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(world.workspace.calls.last(), QStringLiteral("reveal /apps/there"));
    EXPECT_EQ(world.hides, 3);
}

TEST(LauncherSaving, DebouncedOnTheUtilityQueueAndFailuresPrinted) {
    LauncherTestWorld world;
    auto& vm = world.show();
    vm.scheduleSave();
    world.scheduler.advance(seconds(0.3));
    vm.scheduleSave();
    world.scheduler.advance(seconds(0.49));
    EXPECT_EQ(world.store.saves, 0);
    world.scheduler.advance(seconds(0.01));
    EXPECT_EQ(world.store.saves, 1);
    world.store.saveFailure = QStringLiteral("disk full");
    vm.scheduleSave();
    world.scheduler.advance(seconds(0.5));
    EXPECT_EQ(world.printed, (QStringList{QStringLiteral("❌ Failed to save data: disk full")}));
}

TEST(LauncherRefresh, RescanAfterAppearingAndEveryTenSeconds) {
    LauncherTestWorld world;
    auto& vm = world.show();
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(world.store.rescans, 1);
    world.scheduler.advance(seconds(10));
    EXPECT_EQ(world.store.rescans, 2);
    vm.viewWillDisappear();
    world.scheduler.advance(seconds(30));
    EXPECT_EQ(world.store.rescans, 2);
}

TEST(LauncherSettingsMenu, ActionsRunAfterTheHideAndQuitAtOnce) {
    LauncherTestWorld world;
    QStringList ran;
    world.appHooks.showSettings = [&ran] { ran << QStringLiteral("settings"); };
    world.appHooks.openHelp = [&ran] { ran << QStringLiteral("help"); };
    world.appHooks.quit = [&ran] { ran << QStringLiteral("quit"); };
    auto& vm = world.show();
    vm.chooseSettingsMenuAction(LauncherViewController::SettingsMenuAction::settings);
    vm.chooseSettingsMenuAction(LauncherViewController::SettingsMenuAction::help);
    EXPECT_EQ(world.hides, 2);
    world.scheduler.advance(seconds(0.19));
    EXPECT_TRUE(ran.isEmpty());
    world.scheduler.advance(seconds(0.01));
    EXPECT_EQ(ran, (QStringList{"settings", "help"}));
    // Without an update service the check does nothing, after the hide all the same.
    vm.chooseSettingsMenuAction(LauncherViewController::SettingsMenuAction::checkForUpdates);
    world.scheduler.advance(seconds(0.2));
    EXPECT_EQ(world.hides, 3);
    vm.chooseSettingsMenuAction(LauncherViewController::SettingsMenuAction::quit);
    EXPECT_EQ(ran.last(), QStringLiteral("quit"));
    EXPECT_EQ(world.hides, 4);
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

TEST(LauncherBackground, PressesOutsideTheControls) {
    LauncherTestWorld world(
        {page(QStringLiteral("p0"), {folder(QStringLiteral("f"), QStringLiteral("F"), apps(QStringLiteral("x"), 2))}),
         page(QStringLiteral("p1"), apps(QStringLiteral("b"), 2))});
    auto& vm = world.show();
    // The root view is 1440 × 900: below the grid's container (which ends at 740) and away
    // from the page dots is the background.
    const Point background{100, 850};
    const struct {
        Point press;
        double travel;
        int hides;
    } cases[] = {
        {background, 4, 1},  // a click hides the launcher
        {background, 5, 1},  // a drag: springs back
        {{720, 85}, 0, 1},   // the search field takes the press
        {{100, 400}, 0, 1},  // inside the grid's container: the grid's business
    };
    for (const auto& c : cases) {
        vm.rootMouseDown(c.press);
        vm.rootMouseDragged(c.press + Point{c.travel, 0});
        vm.rootMouseUp(c.press + Point{c.travel, 0});
        EXPECT_EQ(world.hides, c.hides) << c.press.x << "," << c.press.y << " +" << c.travel;
        EXPECT_TRUE(vm.transitions().state().isIdle());
    }
    // A page dot: the second of two dots centred 108 points above the bottom.
    const Rect dots = vm.rootLayout().pageControl;
    EXPECT_EQ(dots, Rect::make(707, 772, 26, 20));
    vm.pageControlMouseDown({dots.minX() + 19, dots.minY()});
    EXPECT_EQ(vm.currentPageIndex(), 1);
    world.scheduler.advance(seconds(1));
    vm.goToPage(0);
    world.scheduler.advance(seconds(1));
    // With a folder open, a press outside it closes the folder and nothing else.
    vm.activateItem(0, true);
    vm.rootMouseDown(background);
    vm.rootMouseUp(background);
    EXPECT_FALSE(vm.isShowingFolder());
    EXPECT_EQ(world.hides, 1);
}

}  // namespace
}  // namespace tb::test
