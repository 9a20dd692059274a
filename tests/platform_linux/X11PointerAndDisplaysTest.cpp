// gtest comes before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "XvfbTest.h"
#include "base/VirtualScheduler.h"
#include "input/HotCornerDetector.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/XInputPermission.h"
#include "platform/linux/XInputPointerTap.h"
#include "platform/linux/XRandrDisplayList.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace tb {
namespace {

// One Xvfb server (1600 × 900) for the suite; each test gets its own connection.
class X11PointerAndDisplaysTest : public test::XvfbTest {
protected:
    void TearDown() override {
        if (connection) {
            clearMonitors();
        }
    }

    // Splits the screen into RandR monitors, the way a multi-display setup appears on Xvfb.
    // The first monitor takes over the screen's output, so the output's own monitor goes away.
    void setMonitors(const std::vector<Rect>& rects) {
        clearMonitors();
        Display* display = connection->display();
        XRRScreenResources* resources = XRRGetScreenResources(display, connection->rootWindow());
        ASSERT_NE(resources, nullptr);
        ASSERT_GE(resources->noutput, 1);
        RROutput output = resources->outputs[0];
        for (std::size_t i = 0; i < rects.size(); ++i) {
            XRRMonitorInfo monitor{};
            const std::string name = "TEST-" + std::to_string(i);
            monitor.name = XInternAtom(display, name.c_str(), False);
            monitor.primary = i == 0;
            monitor.automatic = False;
            monitor.noutput = i == 0 ? 1 : 0;
            monitor.outputs = i == 0 ? &output : nullptr;
            monitor.x = static_cast<int>(rects[i].minX());
            monitor.y = static_cast<int>(rects[i].minY());
            monitor.width = static_cast<int>(rects[i].size.width);
            monitor.height = static_cast<int>(rects[i].size.height);
            monitor.mwidth = monitor.width / 4;
            monitor.mheight = monitor.height / 4;
            XRRSetMonitor(display, connection->rootWindow(), &monitor);
            names.push_back(monitor.name);
        }
        XRRFreeScreenResources(resources);
        connection->sync();
    }
    void clearMonitors() {
        for (Atom name : names) {
            XRRDeleteMonitor(connection->display(), connection->rootWindow(), name);
        }
        names.clear();
        connection->sync();
    }
    // Moves the pointer as a mouse does. Raw motion comes only from device movement, not from
    // warps (and xdotool's absolute moves are warps), so this warps next to the target and
    // makes the last pixel a relative move.
    void pointerTo(int x, int y) {
        const int step = x > 0 ? 1 : -1;
        ASSERT_TRUE(server->xdotool({QStringLiteral("mousemove"), QString::number(x - step), QString::number(y)}));
        ASSERT_TRUE(server->xdotool(
            {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(step), QStringLiteral("0")}));
    }
    bool pumpUntil(const std::function<bool()>& done) {
        return test::waitUntil(
            [this] {
                connection->waitAndProcess(50);
                scheduler.runReady();
            },
            done);
    }

    std::vector<Atom> names;
    VirtualScheduler scheduler;
};

TEST_F(X11PointerAndDisplaysTest, TheInputExtensionCountsAsThePermission) {
    XInputPermission permission(*connection);
    EXPECT_TRUE(permission.isTrusted(false));
    EXPECT_TRUE(permission.isTrusted(true));
}

TEST_F(X11PointerAndDisplaysTest, DisplaysAreTheRandrMonitors) {
    XRandrDisplayList displays(*connection);
    auto list = displays.activeDisplays();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0).bounds, Rect::make(0, 0, 1600, 900));

    setMonitors({Rect::make(0, 0, 1000, 900), Rect::make(1000, 0, 600, 500)});
    list = displays.activeDisplays();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0).bounds, Rect::make(0, 0, 1000, 900));
    EXPECT_EQ(list->at(1).bounds, Rect::make(1000, 0, 600, 500));
    EXPECT_NE(list->at(0).displayID, list->at(1).displayID);
}

TEST_F(X11PointerAndDisplaysTest, TheTapReportsPointerPositionsAndDrags) {
    XInputPointerTap tap(*connection);
    std::vector<PointerTapEvent> events;
    ASSERT_TRUE(tap.install([&](const PointerTapEvent& event) { events.push_back(event); }));
    connection->sync();
    pointerTo(321, 123);
    ASSERT_TRUE(pumpUntil([&] { return !events.empty() && events.back().location == Point{321, 123}; }));
    EXPECT_EQ(events.back().type, PointerTapEvent::Type::mouseMoved);

    ASSERT_TRUE(server->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    pointerTo(400, 200);
    ASSERT_TRUE(pumpUntil([&] { return events.back().location == Point{400, 200}; }));
    EXPECT_EQ(events.back().type, PointerTapEvent::Type::leftMouseDragged);
    ASSERT_TRUE(server->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));

    tap.remove();
    EXPECT_FALSE(tap.isInstalled());
    const std::size_t seen = events.size();
    pointerTo(10, 10);
    connection->sync();
    connection->waitAndProcess(200);
    EXPECT_EQ(events.size(), seen);
}

TEST_F(X11PointerAndDisplaysTest, HotCornersFireOnTheOuterCornersOfTheMonitors) {
    setMonitors({Rect::make(0, 0, 800, 900), Rect::make(800, 0, 800, 900)});
    XRandrDisplayList displays(*connection);
    XInputPointerTap tap(*connection);
    XInputPermission permission(*connection);
    auto detector = HotCornerDetector::create({&scheduler, &displays, &tap, &permission});
    std::vector<int> fired;
    detector->onHotCorner = [&](HotCornerOptions bit) { fired.push_back(bit.rawValue); };
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft | HotCornerOptions::topRight};
    detector->start(true);
    ASSERT_TRUE(tap.isInstalled());
    ASSERT_EQ(detector->triggerCorners().size(), 2u);
    connection->sync();

    pointerTo(400, 400);
    pointerTo(2, 3);
    ASSERT_TRUE(pumpUntil([&] { return fired.size() == 1; }));
    EXPECT_EQ(fired[0], 1);
    // The top corners where the monitors meet are not zones; the far top-right is.
    pointerTo(799, 0);
    pointerTo(801, 0);
    pointerTo(1599, 1);
    ASSERT_TRUE(pumpUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired[1], 2);
    // Resting there (more movement inside the zone) does not fire again.
    pointerTo(1595, 5);
    pointerTo(800, 450);
    ASSERT_TRUE(pumpUntil([&] { return !detector->activeCorner().has_value(); }));
    EXPECT_EQ(fired.size(), 2u);
    detector->stop();
}

}  // namespace
}  // namespace tb
