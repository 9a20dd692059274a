/*
 * Checks that LinuxInputPlatform cannot be built without a reachable X display, and that a
 * platform attached to Qt's event loop delivers hot-corner crossings and global shortcuts on a
 * private Xvfb server. The second test hands the platform's displays, pointer tap and permission
 * to a HotCornerDetector. It then drives the pointer and keyboard with xdotool and spins the Qt
 * loop together with a VirtualScheduler until each handler fires or five seconds pass.
 */
#include <gtest/gtest.h>

#include "XvfbServer.h"
#include "base/VirtualScheduler.h"
#include "input/HotCornerDetector.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/linux/LinuxInputPlatform.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ShortcutRegistry.h"
#include "platform/linux/XInputPermission.h"
#include "platform/linux/XInputPointerTap.h"
#include "platform/linux/XRandrDisplayList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tb {
namespace {

TEST(LinuxInputPlatformTest, WithoutADisplayThereIsNoPlatform) {
    InMemoryDefaultsStore defaults;
    // create returns null when the named display cannot be opened, rather than a platform that
    // would fail later.
    EXPECT_EQ(LinuxInputPlatform::create(defaults, QStringLiteral(":no-such-display")), nullptr);
}

// The assembled backends, driven from Qt's event loop as in the program: a hot corner and a
// shortcut reach their handlers without the test pumping the X connection itself.
TEST(LinuxInputPlatformTest, HotCornersAndShortcutsWorkFromTheEventLoop) {
    test::XvfbServer server;
    if (!server.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    InMemoryDefaultsStore defaults;
    // The binding must match the key sent later with xdotool (super+l), or the shortcut wait below
    // times out.
    defaults.setValue(QStringLiteral("shortcuts.toggleLauncher"), QStringLiteral("Super+l"));
    auto platform = LinuxInputPlatform::create(defaults, server.display());
    ASSERT_NE(platform, nullptr);
    // Attaching lets Qt's event loop read the X connection; without it processEvents in
    // runLoopUntil would never deliver X events to the backends.
    platform->attachToEventLoop();

    int shortcuts = 0;
    platform->shortcuts().onKeyUp(QStringLiteral("toggleLauncher"), [&] { ++shortcuts; });

    // Nothing here runs this scheduler on its own, so the loop below calls runReady on each pass.
    VirtualScheduler scheduler;
    auto detector = HotCornerDetector::create(
        {&scheduler, &platform->displays(), &platform->pointerTap(), &platform->permission()});
    std::vector<int> fired;
    detector->onHotCorner = [&](HotCornerOptions bit) { fired.push_back(bit.rawValue); };
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::bottomRight};
    detector->start(true);
    // One trigger corner for the one selected corner; sync makes sure the requests start sent have
    // reached the server before the pointer moves.
    ASSERT_EQ(detector->triggerCorners().size(), 1u);
    platform->connection().sync();

    // Waits up to 50 ms for Qt events, then runs due scheduler work, for at most five seconds; it
    // returns the final check so a timeout fails the expectation.
    auto runLoopUntil = [&](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            scheduler.runReady();
        }
        return done();
    };
    // An absolute move followed by a relative step of one pixel right and down, so the tap sees
    // motion and not only a single jump.
    ASSERT_TRUE(server.xdotool({QStringLiteral("mousemove"), QStringLiteral("1598"), QStringLiteral("898")}));
    ASSERT_TRUE(server.xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("1")}));
    // Requires exactly one firing, with raw value 8; a repeated firing or another corner keeps the
    // wait from succeeding.
    EXPECT_TRUE(runLoopUntil([&] { return fired == std::vector<int>{8}; }));

    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("super+l")}));
    EXPECT_TRUE(runLoopUntil([&] { return shortcuts == 1; }));
    // Stopped while the scheduler and platform parts it was given are still alive.
    detector->stop();
}

}  // namespace
}  // namespace tb
