/*
 * Tests that drive a LauncherSession through its public input methods in test worlds with a
 * stepped scheduler. They cover the show and hide toggle with its closing animation, when a
 * pointer press turns into an item drag, a drag dropped into a gap, the ways a drag is called off,
 * and Escape reaching search when no drag is active. Each test builds a fresh world with one page
 * of six apps, a0 to a5, and checks the shown order, the stored page order and that nothing was
 * opened.
 */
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
    // Starting from 0.1 s into the hide, advancing by the zoom-out's full end time goes past its
    // end, so the hide completes.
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
    // Case by case: no travel is only a press; travel of exactly kItemDragDistance is still not a
    // drag, because the distance must be exceeded; half a point beyond it drags; and while a
    // search is typed, even 40 points does not drag.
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
    // The pointer stays on the gap across 0.15 s of scheduler time before the shown order is
    // checked, so the move has time to show.
    world.session->gridPointerDragged({gap, 0.1});
    world.advance(0.15);
    world.session->gridPointerDragged({gap, 0.25});
    EXPECT_EQ(world.shownIds(), (QStringList{"a1", "a2", "a3", "a0", "a4", "a5"}));
    world.session->gridPointerReleased({gap, 0.3});
    world.scheduler.runReady();
    // rootPageIds gives one space-joined string per stored page, so this single string is the one
    // page in its dropped order.
    EXPECT_EQ(world.rootPageIds(), QStringList{"a1 a2 a3 a0 a4 a5"});
    EXPECT_FALSE(world.state().isDragSessionActive());
    // The release was the drop: it opened nothing.
    world.advance(1);
    EXPECT_TRUE(world.workspace.calls.isEmpty());
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// However a drag is called off, the item goes back to where it was taken from, nothing is
// stored in the new order, and the button's release afterwards neither drops nor opens.
TEST(LauncherSession, ACancelledDragPutsTheItemBackWhateverCallsItOff) {
    // Every case calls off the same drag: a0 taken to the gap after the third cell and shown
    // fourth, as the assertion below checks.
    struct Case {
        const char* name;
        std::function<void(LauncherSession&)> cancel;
    };
    const Case cases[] = {
        {"escape",
         [](LauncherSession& s) {
             s.keyDown(KeyEvent{KeyEvent::Key::escape, {}, 0, false});
         }},
        {"focus lost", [](LauncherSession& s) { s.cancelItemDrag(); }},
        {"toggle", [](LauncherSession& s) { s.toggleLauncher(); }},
        {"hide", [](LauncherSession& s) { s.hideLauncherAnimated(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangingTestWorld world(onePage());
        world.start();
        const Point press = world.centre(0);
        world.session->gridPointerPressed({press, 0});
        world.session->gridPointerDragged({{press.x + 5, press.y}, 0});
        const Point gap = world.gapAfter(2);
        world.session->gridPointerDragged({gap, 0.1});
        world.advance(0.15);
        world.session->gridPointerDragged({gap, 0.25});
        ASSERT_EQ(world.shownIds(), (QStringList{"a1", "a2", "a3", "a0", "a4", "a5"}));

        c.cancel(*world.session);
        world.scheduler.runReady();
        EXPECT_FALSE(world.state().drag().has_value());
        EXPECT_FALSE(world.state().isDragSessionActive());
        EXPECT_EQ(world.shownIds(), (QStringList{"a0", "a1", "a2", "a3", "a4", "a5"}));
        // The pointer goes on and is released back on the item's own cell.
        world.session->gridPointerDragged({press, 0.4});
        world.session->gridPointerReleased({press, 0.5});
        world.advance(1);
        EXPECT_EQ(world.rootPageIds(), QStringList{"a0 a1 a2 a3 a4 a5"});
        // An empty call list shows that the late release opened no item.
        EXPECT_TRUE(world.workspace.calls.isEmpty());
        EXPECT_FALSE(world.state().drag().has_value());
    }
}

TEST(LauncherSession, EscapeWithoutADragStillReachesTheLauncher) {
    ArrangingTestWorld world(onePage());
    world.start();
    world.type(QStringLiteral("a1"));
    world.advance(0.3);
    ASSERT_EQ(world.state().searchText(), QStringLiteral("a1"));
    // With no drag active, Escape goes on to the launcher, which empties the search text.
    world.session->keyDown(KeyEvent{KeyEvent::Key::escape, {}, 0, false});
    world.scheduler.runReady();
    EXPECT_TRUE(world.state().searchText().isEmpty());
}

TEST(LauncherSession, ThePlatformsDragDistanceDecidesWhenAPressBecomesADrag) {
    for (const double platform : {2.0, 20.0}) {
        SCOPED_TRACE(platform);
        ArrangingTestWorld world(onePage());
        world.start();
        // The travel is fixed at 10 points. With a 2-point drag distance the press becomes a drag,
        // and with 20 it stays a press, so the value set here is what decides.
        world.session->setItemDragDistance(platform);
        const Point press = world.centre(1);
        world.session->gridPointerPressed({press, 0});
        world.session->gridPointerDragged({{press.x + 10, press.y}, 0});
        EXPECT_EQ(world.state().drag().has_value(), platform < 10);
        world.session->gridPointerReleased({{press.x + 10, press.y}, 0});
        world.advance(1);
    }
}

}  // namespace
}  // namespace tb::test
