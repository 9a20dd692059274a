#include "LauncherTestWorld.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

RudidiveItem::List pagesOf(int count) {
    RudidiveItem::List roots;
    for (int p = 0; p < count; ++p) {
        roots.push_back(page(QStringLiteral("p%1").arg(p), apps(QStringLiteral("a%1-").arg(p), 3)));
    }
    return roots;
}

// Drives an empty-area press on the main grid from x = 700 by the given travels.
void drag(LauncherTestWorld& world, std::initializer_list<double> travels, bool release = true) {
    world.vm->gridMouseDown({700, 500});
    double last = 0;
    for (const double travel : travels) {
        world.vm->gridMouseDragged({700 + travel, 500});
        last = travel;
    }
    if (release) {
        world.vm->gridMouseUp({700 + last, 500});
    }
}

TEST(PageTransitions, EmptyAreaDragFollowsThenTurnsOncePerPress) {
    LauncherTestWorld world(pagesOf(2));
    auto& vm = world.show();
    drag(world, {-100}, false);
    EXPECT_DOUBLE_EQ(world.view.offset, -60);  // 0.6 × travel between two pages
    drag(world, {}, false);
    world.vm->gridMouseDragged({550, 500});  // 150 points: the threshold
    EXPECT_EQ(vm.currentPageIndex(), 1);
    EXPECT_EQ(world.view.log.last(), QStringLiteral("transition 1 direction 1 from -90.00 over 0.800 s"));
    world.vm->gridMouseDragged({400, 500});  // further travel in the same press: nothing
    world.vm->gridMouseUp({400, 500});
    EXPECT_TRUE(vm.transitions().state().isSettling(1));
    world.scheduler.advance(seconds(0.8));
    EXPECT_TRUE(vm.transitions().state().isIdle());
    EXPECT_EQ(vm.currentPageIndex(), 1);
}

TEST(PageTransitions, AtTheEdgesTheGridFollowsFurtherAndSpringsBack) {
    const struct {
        int pages;
        double travel;
        double offset;
    } cases[] = {
        {2, 300, 187.5},  // first page, to the right: min(0.85 × 300, 1.25 × 150)
        {2, 100, 85},
        {1, -300, -187.5},  // a single page, either way
        {1, 100, 85},
    };
    for (const auto& c : cases) {
        LauncherTestWorld world(pagesOf(c.pages));
        auto& vm = world.show();
        drag(world, {c.travel}, false);
        EXPECT_DOUBLE_EQ(world.view.offset, c.offset) << c.pages << " " << c.travel;
        world.vm->gridMouseUp({700 + c.travel, 500});
        EXPECT_EQ(world.view.log.last(), QStringLiteral("spring back 0.22 s"));
        EXPECT_EQ(vm.currentPageIndex(), 0);
        EXPECT_TRUE(vm.transitions().state().isIdle());
    }
}

TEST(PageTransitions, TrackpadScrollTurnsDuringTheGestureOrSpringsBack) {
    LauncherTestWorld world(pagesOf(3));
    world.swipes.startSucceeds = false;  // scroll events turn pages only without the swipe detector
    auto& vm = world.show();
    vm.scrollWheel({-100, 0, ScrollPhase::began, ScrollPhase::none, 0});
    vm.scrollWheel({-100, 0, ScrollPhase::changed, ScrollPhase::none, 0.01});
    EXPECT_EQ(vm.currentPageIndex(), 1);
    vm.scrollWheel({-100, 0, ScrollPhase::changed, ScrollPhase::none, 0.02});
    vm.scrollWheel({0, 0, ScrollPhase::ended, ScrollPhase::none, 0.03});
    world.scheduler.advance(seconds(0.8));
    EXPECT_EQ(vm.currentPageIndex(), 1);
    EXPECT_TRUE(vm.transitions().state().isIdle());

    vm.scrollWheel({-120, 0, ScrollPhase::began, ScrollPhase::none, 1});
    vm.scrollWheel({0, 0, ScrollPhase::ended, ScrollPhase::none, 1.1});
    EXPECT_EQ(vm.currentPageIndex(), 1);
    EXPECT_EQ(world.view.log.last(), QStringLiteral("spring back 0.22 s"));

    // With the swipe detector running, scroll gestures never turn pages.
    LauncherTestWorld swiping(pagesOf(3));
    auto& other = swiping.show();
    other.scrollWheel({-400, 0, ScrollPhase::began, ScrollPhase::none, 0});
    other.scrollWheel({0, 0, ScrollPhase::ended, ScrollPhase::none, 0.1});
    EXPECT_EQ(other.currentPageIndex(), 0);
}

TEST(PageTransitions, WheelBurstsTurnOnePage) {
    LauncherTestWorld world(pagesOf(4));
    auto& vm = world.show();
    const auto wheel = [&](double dy) {
        vm.scrollWheel({0, dy, ScrollPhase::none, ScrollPhase::none, toSeconds(world.scheduler.mediaTime())});
    };
    // A continuous spin, events 20 ms apart for 2 s: one page.
    for (int i = 0; i < 100; ++i) {
        wheel(-1);
        world.scheduler.advance(seconds(0.02));
    }
    EXPECT_EQ(vm.currentPageIndex(), 1);
    // After a pause the next event turns the next page.
    world.scheduler.advance(seconds(0.2));
    wheel(-1);
    EXPECT_EQ(vm.currentPageIndex(), 2);
    world.scheduler.advance(seconds(0.8));
    // The other direction 0.25 s after the last accepted event turns back at once.
    world.scheduler.advance(seconds(0.25));
    wheel(+1);
    EXPECT_EQ(vm.currentPageIndex(), 1);
    world.scheduler.advance(seconds(1));
    // At the first page, a wheel up turns nothing but still uses up the burst's turn.
    vm.goToPage(0);
    world.scheduler.advance(seconds(1));
    wheel(+1);
    EXPECT_EQ(vm.currentPageIndex(), 0);
}

TEST(PageTransitions, SwipeDurationsFollowTheAcceleration) {
    const struct {
        double acceleration;
        double duration;
    } cases[] = {{0.1, 0.8}, {0.2, 0.8}, {1, 0.756}, {5, 0.500}, {10, 0.341}, {40, 0.15}, {400, 0.15}, {-10, 0.341}};
    for (const auto& c : cases) {
        EXPECT_NEAR(toSeconds(PageTransitionController::swipeTransitionDuration(c.acceleration)), c.duration, 0.001)
            << c.acceleration;
    }
}

TEST(PageTransitions, SwipesCommitOnDistanceAndAcceleration) {
    LauncherTestWorld world(pagesOf(3));
    auto& vm = world.show();
    // The grid is 1440 wide, so T / W = 0.104: a swipe across 0.104 of the pad is 150 points.
    ASSERT_TRUE(world.swipes.onSwipe);
    const auto swipe = [&](SwipeSamplePhase phase, double dx, double vx) {
        world.swipes.onSwipe({phase, toSeconds(world.scheduler.mediaTime()), dx, vx});
    };
    // Far enough but too steady: springs back.
    swipe(SwipeSamplePhase::began, 0, 0);
    world.scheduler.advance(seconds(0.1));
    swipe(SwipeSamplePhase::changed, -0.2, 0.01);
    swipe(SwipeSamplePhase::ended, -0.2, 0.01);
    EXPECT_EQ(vm.currentPageIndex(), 0);
    EXPECT_EQ(world.view.log.last(), QStringLiteral("spring back 0.22 s"));
    // Far enough and accelerating by 1 per second on average: turns over about 0.756 s.
    swipe(SwipeSamplePhase::began, 0, 0);
    world.scheduler.advance(seconds(0.1));
    swipe(SwipeSamplePhase::changed, -0.2, -0.1);
    EXPECT_DOUBLE_EQ(world.view.offset, -150);  // mapped 288 points, capped at T
    swipe(SwipeSamplePhase::ended, -0.2, -0.1);
    EXPECT_EQ(vm.currentPageIndex(), 1);
    EXPECT_TRUE(world.view.log.last().endsWith(QStringLiteral("over 0.756 s")));
    // A swipe during the transition changes nothing and puts the grid back when it ends.
    swipe(SwipeSamplePhase::began, 0, 0);
    swipe(SwipeSamplePhase::changed, -0.3, -5);
    swipe(SwipeSamplePhase::ended, -0.3, -5);
    EXPECT_EQ(vm.currentPageIndex(), 1);
    EXPECT_EQ(world.view.offset, 0);
    world.scheduler.advance(seconds(1));
    EXPECT_TRUE(vm.transitions().state().isIdle());
    // Swipes during an item drag are ignored.
    world.pressAndMoveItem(0);
    ASSERT_TRUE(world.state().isItemDragMoving());
    swipe(SwipeSamplePhase::began, 0, 0);
    swipe(SwipeSamplePhase::changed, -0.3, -5);
    EXPECT_EQ(world.view.offset, 0);
}

TEST(PageTransitions, OnlyTheCurrentTransitionsCompletionSettles) {
    LauncherTestWorld world(pagesOf(3));
    auto& vm = world.show();
    EXPECT_TRUE(vm.goToPage(1));
    EXPECT_FALSE(vm.goToPage(2));  // refused while the first one settles
    vm.pageControlChanged(2);
    EXPECT_EQ(world.view.currentPage, 1);  // the dots go back to the displayed page
    vm.pageTransitionDidComplete(0);       // a stale id
    EXPECT_TRUE(vm.transitions().state().isSettling(1));
    world.scheduler.advance(seconds(0.8));
    EXPECT_TRUE(vm.transitions().state().isIdle());
    // A view that cannot animate shows the page at once and the state is idle again.
    world.view.animatesTransitions = false;
    EXPECT_TRUE(vm.goToPage(2));
    EXPECT_TRUE(vm.transitions().state().isIdle());
    EXPECT_EQ(world.shownIds().first(), QStringLiteral("a2-0"));
    // During an item drag a second completion settles the transition even without the view's.
    world.view.animatesTransitions = true;
    world.view.onTransitionComplete = nullptr;
    world.pressAndMoveItem(0);
    ASSERT_TRUE(world.state().isItemDragMoving());
    vm.goToPage(1);
    world.scheduler.advance(seconds(0.82));
    EXPECT_TRUE(vm.transitions().state().isIdle());
}

}  // namespace
}  // namespace tb::test
