#include "app/LauncherSession.h"
#include "app/WindowAnimations.h"

#include "arranging/ArrangingTestWorld.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

RudidiveItem::List onePage() {
    return {page(QStringLiteral("p0"), apps(QStringLiteral("a"), 6))};
}

TEST(LauncherSession, ToggleShowsOrStartsOneHideThatASecondToggleLeavesAlone) {
    LauncherTestWorld world(onePage());
    LauncherSession& session = world.build();
    EXPECT_FALSE(session.isLauncherVisible());
    session.toggleLauncher();
    world.scheduler.runReady();
    EXPECT_TRUE(session.isLauncherVisible());
    EXPECT_EQ(world.shownIds().size(), 6);  // appeared and laid out
    session.toggleLauncher();
    EXPECT_TRUE(session.isClosingWithAnimation());
    world.scheduler.advance(seconds(0.1));
    session.toggleLauncher();  // during the hide: nothing
    EXPECT_TRUE(session.isLauncherVisible());
    world.scheduler.advance(WindowAnimations::kZoomOut.endTime());
    EXPECT_FALSE(session.isLauncherVisible());
    EXPECT_FALSE(session.isClosingWithAnimation());
    session.toggleLauncher();
    world.scheduler.runReady();
    EXPECT_TRUE(session.isLauncherVisible());
}

TEST(LauncherSession, APressOnAnItemBecomesAnItemDragOnlyBeyondTheSlopAndNotWhileSearching) {
    struct Case {
        double travel;
        bool searching;
        bool drags;
    };
    const Case cases[] = {
        {0, false, false},
        {LauncherSession::kItemDragDistance, false, false},
        {LauncherSession::kItemDragDistance + 0.5, false, true},
        {40, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        ArrangingTestWorld world(onePage());
        world.start();
        if (c.searching) {
            world.type(QStringLiteral("a"));
            world.advance(0.3);
        }
        const Point press = world.centre(1);
        world.session->gridPointerPressed({press, 0});
        world.session->gridPointerDragged({{press.x + c.travel, press.y}, 0});
        EXPECT_EQ(world.state().isItemDragMoving(), c.drags);
        EXPECT_EQ(world.state().drag().has_value(), c.drags);
        world.session->gridPointerReleased({press, 0});
        world.advance(1);
        EXPECT_FALSE(world.state().isDragSessionActive());
    }
}

TEST(LauncherSession, RawPointerInputDragsAnItemToAGapAndTheReleaseDropsIt) {
    ArrangingTestWorld world(onePage());
    world.start();
    const Point press = world.centre(0);
    world.session->gridPointerPressed({press, 0});
    world.session->gridPointerDragged({{press.x + 5, press.y}, 0});
    const Point gap = world.gapAfter(2);
    world.session->gridPointerDragged({gap, 0.1});
    world.advance(0.15);
    world.session->gridPointerDragged({gap, 0.25});
    EXPECT_EQ(world.shownIds(), (QStringList{"a1", "a2", "a3", "a0", "a4", "a5"}));
    world.session->gridPointerReleased({gap, 0.3});
    world.scheduler.runReady();
    EXPECT_EQ(world.rootPageIds(), QStringList{"a1 a2 a3 a0 a4 a5"});
    EXPECT_FALSE(world.state().isDragSessionActive());
    // The release was the drop: it opened nothing.
    world.advance(1);
    EXPECT_TRUE(world.workspace.calls.isEmpty());
}

}  // namespace
}  // namespace tb::test
