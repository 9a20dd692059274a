/*
 * Tests how often the launcher's view controller hands the recording view a fresh grid or a new
 * flow layout across loading, showing, hiding, selection and layout-store changes. Each test
 * builds a LauncherTestWorld on 80 applications and loads it in the window's order through
 * loadAsTheWindowDoes. It then compares the view's gridReloads and flowLayoutChanges counters
 * before and after the step under test. Timed work runs only when the virtual scheduler is told to
 * run ready tasks or to advance, so each step that expects a view update drives the scheduler
 * first.
 */
#include "LauncherTestWorld.h"

#include "app/WindowAnimations.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

// 80 applications on one stored page: three pages of the 7 × 5 grid.
RudidiveItem::List eightyApps() {
    // With 35 items per 7 × 5 page, 80 items split as 35 + 35 + 10, which is why the loading test
    // expects numberOfPages to be 3.
    return {page(QStringLiteral("p0"), apps(QStringLiteral("a"), 80))};
}

// The program's order: the session is loaded, then the window attaches to it, loading it again
// and giving the first layout pass its size.
void loadAsTheWindowDoes(LauncherTestWorld& world, Size size = {1440, 900}) {
    // build already sets the root size and loads the view once; the calls after it repeat the
    // window's own load and first layout pass, so every test starts from the counters this
    // sequence leaves.
    world.build(size);
    world.session->loadView();
    world.vm->viewDidLayout(size);
}

// Checks that the whole load sequence ends with exactly one grid reload and one flow-layout
// change, both at the 1440 × 900 size.
TEST(GridReload, LoadingDrawsTheGridOnceAtItsSize) {
    LauncherTestWorld world(eightyApps());
    world.build();
    // No size yet: nothing is drawn that the layout pass would draw again.
    EXPECT_EQ(world.view.gridReloads, 0);
    EXPECT_EQ(world.view.flowLayoutChanges, 0);
    world.session->loadView();
    world.vm->viewDidLayout({1440, 900});

    EXPECT_EQ(world.view.gridReloads, 1);
    EXPECT_EQ(world.view.flowLayoutChanges, 1);
    // The first page of the 7 × 5 grid holds a0 through a34.
    EXPECT_EQ(ids(world.view.items), ids(apps(QStringLiteral("a"), 35)));
    EXPECT_EQ(world.view.flowLayout, world.vm->flowLayout());
    EXPECT_EQ(world.view.numberOfPages, 3);
    EXPECT_EQ(world.view.currentPage, 0);
}

TEST(GridReload, ShowingHandsTheViewOnlyWhatChanged) {
    struct Case {
        const char* name;
        Size screen;
        bool shownAndHiddenOnPageTwo;
        bool layoutReplacedWhileHidden;
        int reloads;
        int layouts;
    };
    // Each row gives the screen passed to setRootSize before the show, the setup to run first, and
    // how many reloads and flow-layout changes that one show may add.
    const Case cases[] = {
        {"nothing changed", {1440, 900}, false, false, 0, 0},
        {"another screen", {1920, 1080}, false, false, 0, 1},
        {"shown before, on page two", {1440, 900}, true, false, 0, 0},
        {"layout replaced while hidden", {1440, 900}, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherTestWorld world(eightyApps());
        loadAsTheWindowDoes(world);
        if (c.shownAndHiddenOnPageTwo) {
            world.session->showLauncher();
            world.scheduler.runReady();
            // Turning to page two and advancing a second lets the page transition finish before
            // the hide; advancing past the zoom-out's end time then completes the hide, which the
            // assertion confirms.
            ASSERT_TRUE(world.vm->goToPage(1));
            world.scheduler.advance(seconds(1));
            world.session->hideLauncherAnimated();
            world.scheduler.advance(WindowAnimations::kZoomOut.endTime());
            ASSERT_FALSE(world.session->isLauncherVisible());
        }
        if (c.layoutReplacedWhileHidden) {
            // Replaced without its notice having arrived yet: the show reads the layout itself.
            world.store.roots = {page(QStringLiteral("p0"), apps(QStringLiteral("b"), 50))};
        }
        // Page two holds items 35 onward: b35–b49 when the store holds 50 b items, and a35–a69 for
        // the 80 a items, taken as the first 70 minus the first 35.
        const QStringList expected = c.layoutReplacedWhileHidden ? ids(apps(QStringLiteral("b"), 50)).mid(35)
                                     : c.shownAndHiddenOnPageTwo ? ids(apps(QStringLiteral("a"), 70)).mid(35)
                                                                 : ids(apps(QStringLiteral("a"), 35));
        // The counters are read after setup, so only the show's own effect is compared against the
        // case.
        const int reloads = world.view.gridReloads;
        const int layouts = world.view.flowLayoutChanges;

        // A 1920 × 1080 screen changes the flow layout but not the items, so that case expects one
        // layout change and no reload.
        world.session->setRootSize(c.screen);
        world.session->showLauncher();
        world.scheduler.runReady();

        EXPECT_EQ(world.view.gridReloads - reloads, c.reloads);
        EXPECT_EQ(world.view.flowLayoutChanges - layouts, c.layouts);
        EXPECT_EQ(ids(world.view.items), expected);
        EXPECT_EQ(world.shownIds(), expected);
        EXPECT_EQ(world.view.flowLayout, world.vm->flowLayout());
        EXPECT_EQ(world.view.currentPage, c.shownAndHiddenOnPageTwo ? 1 : 0);
    }
}

// Checks that reloadShownGrid with nothing changed leaves the view's grid alone yet still clears
// the selection, while a relayout at the same size keeps selection 3 on both controller and view
// without a reload.
TEST(GridReload, ALeftOutReloadStillTakesTheSelectionAndARelayoutBringsItBack) {
    LauncherTestWorld world(eightyApps());
    loadAsTheWindowDoes(world);
    LauncherViewController& vm = *world.vm;
    const int reloads = world.view.gridReloads;

    vm.selectItem(3);
    vm.reloadShownGrid();
    EXPECT_EQ(world.view.gridReloads, reloads);
    EXPECT_EQ(vm.selectedIndex(), std::nullopt);
    EXPECT_EQ(world.view.selection, std::nullopt);

    vm.selectItem(3);
    vm.relayout({1440, 900});
    world.scheduler.runReady();
    EXPECT_EQ(world.view.gridReloads, reloads);
    EXPECT_EQ(vm.selectedIndex(), 3);
    EXPECT_EQ(world.view.selection, 3);
}

TEST(GridReload, AReloadReachesTheViewWhenItsItemsOrPageDiffer) {
    LauncherTestWorld world(eightyApps());
    loadAsTheWindowDoes(world);
    world.session->showLauncher();
    world.scheduler.runReady();
    int reloads = world.view.gridReloads;

    // A grid setting of 7 × 6 puts 42 items on the shown page.
    world.settings->rows.set(6);
    // Setting the rows reloads at once: the counter is checked without running the scheduler.
    EXPECT_EQ(world.view.gridReloads, ++reloads);
    EXPECT_EQ(world.view.items.size(), 42u);

    // A layout change announced by the store, off the shown page: nothing to draw again.
    RudidiveItem::List roots = world.store.roots;
    roots.push_back(page(QStringLiteral("p1"), apps(QStringLiteral("c"), 2)));
    world.store.setRootPages(roots);
    // Store notices are debounced, so the pages reload only after advancing by
    // kPagesReloadDebounce.
    world.scheduler.advance(LauncherViewController::kPagesReloadDebounce);
    EXPECT_EQ(world.view.gridReloads, reloads);
    // The new second stored page ends with c1, proving the pages were rebuilt even though the
    // shown grid was not redrawn.
    EXPECT_EQ(ids(world.vm->pages().back()).last(), QStringLiteral("c1"));
    // On it: drawn again.
    roots.front() = page(QStringLiteral("p0"), apps(QStringLiteral("d"), 80));
    world.store.setRootPages(roots);
    world.scheduler.advance(LauncherViewController::kPagesReloadDebounce);
    EXPECT_EQ(world.view.gridReloads, ++reloads);
    // Under the 7 × 6 setting the redrawn first page shows d0 through d41.
    EXPECT_EQ(ids(world.view.items), ids(apps(QStringLiteral("d"), 42)));
}

}  // namespace
}  // namespace tb::test
