/*
 * Tests TriggerWiring, which links the pinch-finger-count and hot-corner settings to a gesture
 * detector and a hot-corner detector and turns their triggers into launcher commands. The fixture
 * builds both detectors on a virtual scheduler with a replayable touch source, fake accessibility
 * trust, one 1000 by 800 display and a fake pointer tap. The launcher is reached through a
 * callback that yields null when hasLauncher is false, and log lines go into printed. Tests change
 * a setting, then check detector state, trust prompts and the launcher's command log.
 */
#include "app/TriggerWiring.h"

#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "config/LauncherCommands.h"
#include "input/FakePlatform.h"
#include "input/GestureDetector.h"
#include "input/HotCornerDetector.h"
#include "input/ReplayTouchSource.h"
#include "input/TouchFrames.h"
#include "platform/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

// Records each command's name. Tests set visible and closing to steer which command a pinch
// produces.
class FakeLauncher : public LauncherCommands {
public:
    void toggleLauncher() override { log << QStringLiteral("toggle"); }
    void nextPage() override { log << QStringLiteral("next"); }
    void previousPage() override { log << QStringLiteral("previous"); }
    void showLauncher() override { log << QStringLiteral("show"); }
    void hideLauncherAnimated() override { log << QStringLiteral("hide"); }
    bool isLauncherVisible() const override { return visible; }
    bool isClosingWithAnimation() const override { return closing; }
    QStringList log;
    bool visible = false;
    bool closing = false;
};

class TriggerWiringTest : public ::testing::Test {
protected:
    // settings is built here because it needs the store and the scheduler clock. The touch-source
    // factory returns the same shared source every time, so frames from pinch reach the detector.
    void SetUp() override {
        settings = ConfigurationManager::create(store, scheduler.clock());
        GestureDetector::Environment environment;
        environment.scheduler = &scheduler;
        environment.makeTouchSource = [this] { return source; };
        environment.accessibility = &trust;
        gestures = GestureDetector::create(environment);
        displays.displays = std::vector<DisplayInfo>{{1, Rect::make(0, 0, 1000, 800)}};
        hotCorners = HotCornerDetector::create({&scheduler, &displays, &tap, &trust});
        // The launcher callback is asked on each trigger, so flipping hasLauncher mid-test takes
        // effect at once.
        wiring = std::make_unique<TriggerWiring>(
            scheduler.main(), [this] { return hasLauncher ? &launcher : nullptr; },
            [this](const QString& line) { printed << line; });
    }

    // A four-finger pinch in (or out, with a positive step) that is reported once, live, on its
    // last frame, and ends with lifted fingers.
    void pinch(double step) {
        // Over 24 frames 10 ms apart, a step of -0.004 closes the hand from radius 0.3 to 0.208 on
        // the last delivered frame. The empty frame and the 0.5 s wait end the gesture before the
        // next pinch starts.
        double radius = 0.3;
        for (int i = 0; i < 24; ++i) {
            source->deliver(test::frameOf(test::hand(4, radius), 0, 0));
            radius += step;
            scheduler.advance(seconds(0.01));
        }
        source->deliver(test::frameOf({}, 0, 0));
        scheduler.advance(seconds(0.5));
    }

    VirtualScheduler scheduler;
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<ConfigurationManager> settings;
    std::shared_ptr<ReplayTouchSource> source = std::make_shared<ReplayTouchSource>();
    test::FakeTrust trust;
    test::FakeDisplays displays;
    test::FakePointerTap tap;
    std::shared_ptr<GestureDetector> gestures;
    std::shared_ptr<HotCornerDetector> hotCorners;
    FakeLauncher launcher;
    bool hasLauncher = true;
    QStringList printed;
    std::unique_ptr<TriggerWiring> wiring;
};

// wirePinch applies the stored value at once. A count of 4 sets both finger bounds to 4, prompts
// for trust once, and starts the detector and its accessibility monitor. A count of 0 stops both.
TEST_F(TriggerWiringTest, TheFingerCountSettingConfiguresAndStartsThePinch) {
    wiring->wirePinch(gestures, *settings, &trust);
    // The stored value (0) arrives at once.
    EXPECT_EQ(printed, QStringList{QStringLiteral("[GestureDetector] Pinch gesture disabled")});
    EXPECT_FALSE(gestures->isRunning());

    settings->pinchFingerCount.set(4);
    EXPECT_EQ(printed.last(), QStringLiteral("[GestureDetector] Pinch gesture enabled for 4 fingers"));
    EXPECT_EQ(gestures->tunables().minFingers, 4);
    EXPECT_EQ(gestures->tunables().maxFingers, 4);
    EXPECT_EQ(trust.prompts, 1);
    EXPECT_TRUE(gestures->isRunning());
    EXPECT_TRUE(gestures->isAccessibilityMonitorRunning());

    settings->pinchFingerCount.set(0);
    EXPECT_EQ(printed.last(), QStringLiteral("[GestureDetector] Pinch gesture disabled"));
    EXPECT_FALSE(gestures->isRunning());
    EXPECT_FALSE(gestures->isAccessibilityMonitorRunning());

    // Without trust the detector waits for the monitor, which starts it once trust is granted.
    trust.trusted = false;
    settings->pinchFingerCount.set(3);
    EXPECT_FALSE(gestures->isRunning());
    trust.trusted = true;
    // Advancing a second lets the waiting monitor see the grant and start the detector.
    scheduler.advance(seconds(1));
    EXPECT_TRUE(gestures->isRunning());
}

// A pinch in calls show only while the launcher is not visible. A pinch out calls hide only while
// it is not already closing. With no launcher, nothing is called.
TEST_F(TriggerWiringTest, PinchInShowsAndPinchOutHidesUnlessAlreadyThere) {
    settings->pinchFingerCount.set(4);
    wiring->wirePinch(gestures, *settings, &trust);

    pinch(-0.004);
    EXPECT_EQ(launcher.log, QStringList{QStringLiteral("show")});
    launcher.visible = true;
    pinch(-0.004);
    EXPECT_EQ(launcher.log.size(), 1);

    pinch(+0.004);
    EXPECT_EQ(launcher.log.last(), QStringLiteral("hide"));
    launcher.closing = true;
    pinch(+0.004);
    EXPECT_EQ(launcher.log.size(), 2);

    hasLauncher = false;
    launcher.visible = launcher.closing = false;
    pinch(-0.004);
    EXPECT_EQ(launcher.log.size(), 2);
}

// An empty selection installs no tap. Selecting two corners prompts once and installs it. Of the
// three moves, only (0,0) and (1000,800) are selected corners of the display, which gives two
// toggles, and those run only at runReady. An empty selection removes the tap and stops the
// permission monitor.
TEST_F(TriggerWiringTest, AnyHotCornerTogglesTheLauncherAndAnEmptySelectionStopsWatching) {
    wiring->wireHotCorners(hotCorners, *settings);
    EXPECT_FALSE(tap.isInstalled());

    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::topLeft | HotCornerOptions::bottomRight});
    EXPECT_EQ(trust.prompts, 1);
    ASSERT_TRUE(tap.isInstalled());
    tap.move(0, 0);
    tap.move(500, 500);
    tap.move(1000, 800);
    scheduler.runReady();
    EXPECT_EQ(launcher.log, QStringList({QStringLiteral("toggle"), QStringLiteral("toggle")}));

    settings->hotCorners.set(HotCornerOptions{});
    EXPECT_FALSE(tap.isInstalled());
    EXPECT_FALSE(hotCorners->isPermissionMonitorRunning());

    hasLauncher = false;
    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::topLeft});
    tap.move(0, 0);
    scheduler.runReady();
    EXPECT_EQ(launcher.log.size(), 2);
}

TEST_F(TriggerWiringTest, NothingArrivesOnceTheWiringIsGoneAndShutDownStopsBoth) {
    settings->pinchFingerCount.set(4);
    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::topLeft});
    wiring->wirePinch(gestures, *settings, &trust);
    wiring->wireHotCorners(hotCorners, *settings);
    ASSERT_TRUE(gestures->isRunning());
    ASSERT_TRUE(tap.isInstalled());

    // shutDown is static and stops both detectors, the accessibility monitor and the tap.
    TriggerWiring::shutDown(gestures.get(), hotCorners.get());
    EXPECT_FALSE(gestures->isRunning());
    EXPECT_FALSE(gestures->isAccessibilityMonitorRunning());
    EXPECT_FALSE(tap.isInstalled());

    // Once the wiring is destroyed, setting changes print nothing, so its subscriptions end with
    // it.
    wiring.reset();
    printed.clear();
    settings->pinchFingerCount.set(0);
    EXPECT_TRUE(printed.isEmpty());
}

}  // namespace
}  // namespace tb
