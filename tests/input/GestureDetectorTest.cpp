#include "input/GestureDetector.h"

#include "FakePlatform.h"
#include "TouchFrames.h"
#include "base/VirtualScheduler.h"
#include "input/ReplayTouchSource.h"
#include "platform/AccessibilityPermission.h"
#include "platform/SleepWakeNotifier.h"
#include "platform/SystemGestureTap.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

using test::hand;

class FakeGestureTap : public SystemGestureTap {
public:
    bool install() override { return installed = true; }
    void enable() override { ++enables; }
    void remove() override { installed = false; }
    bool isInstalled() const override { return installed; }
    bool installed = false;
    int enables = 0;
};

class FakeSleepWake : public SleepWakeNotifier {
public:
    Subscription observeWillSleep(std::function<void()> observer) override {
        sleep = std::move(observer);
        return Subscription([this] { sleep = nullptr; });
    }
    Subscription observeDidWake(std::function<void()> observer) override {
        wake = std::move(observer);
        return Subscription([this] { wake = nullptr; });
    }
    std::function<void()> sleep;
    std::function<void()> wake;
};

constexpr double kFrameInterval = 0.01;

// A detector on a replayed touch source in virtual time; each frame runs 10 ms after the last.
class GestureDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        GestureDetector::Environment environment;
        environment.scheduler = &scheduler;
        environment.makeTouchSource = [this]() -> std::shared_ptr<TouchSource> {
            auto source = std::make_shared<ReplayTouchSource>();
            source->setStartResult(sourcesStart);
            sources.push_back(source);
            return source;
        };
        environment.accessibility = &permission;
        environment.gestureTap = &tap;
        environment.sleepWake = &sleepWake;
        detector = GestureDetector::create(environment);
        detector->onGesture = [this](const GestureResult& result) { results.push_back(result); };
    }

    void useFingers(int count) {
        GestureDetector::Tunables tunables = detector->tunables();
        tunables.minFingers = tunables.maxFingers = count;
        detector->setTunables(tunables);
    }

    void send(std::vector<MTTouch> touches) {
        scheduler.advance(seconds(kFrameInterval));
        sources.back()->deliver(test::frameOf(std::move(touches), clockSeconds(), ++frameNumber));
        scheduler.runReady();
    }
    void sendMany(int count, const std::vector<MTTouch>& touches) {
        for (int i = 0; i < count; ++i) {
            send(touches);
        }
    }
    // Frames of four fingers whose circle grows (or shrinks) by `step` each frame.
    double pinch(int frames, double radius, double step, int fingers = 4) {
        for (int i = 0; i < frames; ++i) {
            radius += step;
            send(hand(fingers, radius));
        }
        return radius;
    }
    [[nodiscard]] double clockSeconds() const { return toSeconds(scheduler.mediaTime()); }

    VirtualScheduler scheduler;
    test::FakeTrust permission;
    FakeGestureTap tap;
    FakeSleepWake sleepWake;
    bool sourcesStart = true;
    std::vector<std::shared_ptr<ReplayTouchSource>> sources;
    std::shared_ptr<GestureDetector> detector;
    std::vector<GestureResult> results;
    std::int32_t frameNumber = 0;
};

TEST(GestureMeasuresTest, SpreadIsTheMeanPairDistanceAndCentroidTheMeanPosition) {
    using test::contact;
    EXPECT_EQ(GestureDetector::spreadMetric({}), 0);
    EXPECT_EQ(GestureDetector::spreadMetric({contact(0.3, 0.3)}), 0);
    EXPECT_NEAR(GestureDetector::spreadMetric({contact(0.1, 0.1), contact(0.4, 0.5)}), 0.5, 1e-6);
    // A 3-4-5 triangle: pairs of 0.3, 0.4 and 0.5.
    EXPECT_NEAR(GestureDetector::spreadMetric({contact(0, 0), contact(0.3, 0), contact(0, 0.4)}), 0.4, 1e-6);
    const auto c = GestureDetector::centroid({contact(0, 0), contact(0.3, 0), contact(0, 0.6)});
    EXPECT_NEAR(c.x, 0.1, 1e-6);
    EXPECT_NEAR(c.y, 0.2, 1e-6);
    EXPECT_EQ(GestureDetector::centroid({}).x, 0);
}

TEST_F(GestureDetectorTest, ASessionNeedsFiveSteadyFramesAndTwelveWarmUpFramesBeforeSampling) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    // 4 steady frames, then a different count: no session yet.
    sendMany(4, hand(4, 0.2));
    send(hand(2, 0.2));
    // 30 steady frames: the session starts on the 5th, warms up for 12, samples the other 14.
    sendMany(30, hand(4, 0.2));
    EXPECT_TRUE(results.empty());
    send(hand(5, 0.2));  // a fifth finger ends and classifies the session
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, GestureState::other);
    EXPECT_EQ(results[0].fingerCount, 4);
    EXPECT_EQ(results[0].frameCount, 14);
    EXPECT_NEAR(results[0].delta, 0, 1e-9);
}

TEST_F(GestureDetectorTest, APinchThatEndsWithinTheWarmUpReportsNothing) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    sendMany(5, hand(4, 0.3));
    pinch(11, 0.3, -0.01);  // 16 session frames: 12 warm-up, 4 samples
    send({});
    scheduler.advance(seconds(1));
    EXPECT_TRUE(results.empty());
}

TEST_F(GestureDetectorTest, TheFirstLiveReportComesOnTheTwentiethSessionFrame) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    sendMany(4, hand(4, 0.3));
    double radius = 0.3;
    int sessionFrames = 0;
    while (results.empty() && sessionFrames < 40) {
        radius -= 0.004;
        send(hand(4, radius));
        ++sessionFrames;
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(sessionFrames, 20);
    const GestureResult& live = results[0];
    EXPECT_EQ(live.state, GestureState::pinchIn);
    EXPECT_EQ(live.fingerCount, 4);
    EXPECT_EQ(live.frameCount, 20);
    EXPECT_NEAR(live.delta, live.endMetric - live.startMetric, 1e-12);
    EXPECT_NEAR(live.startMetric, GestureDetector::spreadMetric(hand(4, radius + 8 * 0.004)), 1e-6);
    EXPECT_NEAR(live.endMetric, GestureDetector::spreadMetric(hand(4, radius)), 1e-6);
    EXPECT_GT(live.confidence, 1.0);
    EXPECT_LE(live.startTime, live.endTime);
}

TEST_F(GestureDetectorTest, AContinuedPinchIsReportedAgainAndTheFinalClassificationAddsOnlyNewEvidence) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    sendMany(4, hand(4, 0.2));
    double radius = pinch(20, 0.2, 0.004);  // spreading: live pinchOut on session frame 20
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, GestureState::pinchOut);
    radius = pinch(8, radius, 0.004);  // 8 more samples: reported again
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].state, GestureState::pinchOut);
    EXPECT_EQ(results[1].frameCount, 8);

    // Seven more spreading samples (too few for a live report): after trimming the last three,
    // the remaining four still support a pinch, so the final classification reports it.
    pinch(7, radius, 0.004);
    send({});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].state, GestureState::pinchOut);
    EXPECT_EQ(results[2].frameCount, 7);
    EXPECT_NEAR(
        results[2].delta,
        GestureDetector::spreadMetric(hand(4, radius + 4 * 0.004)) - GestureDetector::spreadMetric(hand(4, radius)),
        1e-6);

    // A session whose fingers rest after its live report ends as "other", which is not reported.
    scheduler.advance(seconds(1));
    sendMany(4, hand(4, 0.2));
    radius = pinch(20, 0.2, 0.004);
    ASSERT_EQ(results.size(), 4u);
    sendMany(7, hand(4, radius));
    send({});
    EXPECT_EQ(results.size(), 4u);
}

TEST_F(GestureDetectorTest, ASlidingHandWithAnUnchangedSpreadEndsAsOther) {
    useFingers(3);
    ASSERT_TRUE(detector->start());
    for (int i = 0; i < 40; ++i) {
        send(hand(3, 0.15, 0.3 + 0.01 * i, 0.5));
    }
    send(hand(2, 0.15));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, GestureState::other);
    EXPECT_EQ(results[0].fingerCount, 3);
    EXPECT_EQ(results[0].frameCount, 40 - 4 - 12);
    EXPECT_NEAR(results[0].confidence, 0, 1e-6);
}

TEST_F(GestureDetectorTest, OnlyTouchingContactsCount) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    // Four contacts of which one is hovering (state 1) or lifting (state 5, 7): three fingers.
    for (std::int32_t state : {0, 1, 5, 6, 7}) {
        auto touches = hand(4, 0.2);
        touches[2].state = state;
        sendMany(30, touches);
        send({});
        EXPECT_TRUE(results.empty()) << "state " << state;
    }
    // States 2, 3 and 4 all count.
    auto touches = hand(4, 0.2);
    touches[0].state = 2;
    touches[1].state = 3;
    sendMany(30, touches);
    send({});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].fingerCount, 4);
}

TEST_F(GestureDetectorTest, AfterAPinchNoSessionStartsWithinTheCooldownAndAShortSessionExtendsIt) {
    GestureDetector::Tunables tunables = detector->tunables();
    tunables.minFingers = tunables.maxFingers = 4;
    tunables.cooldownSeconds = 0.5;
    tunables.liveTrendCallbackEnabled = false;
    detector->setTunables(tunables);
    ASSERT_TRUE(detector->start());
    sendMany(4, hand(4, 0.3));
    const double radius = pinch(24, 0.3, -0.004);
    send({});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, GestureState::pinchIn);

    // 30 frames (0.3 s) of four fingers: all within the cooldown, so no session and no result.
    sendMany(30, hand(4, radius));
    send({});
    EXPECT_EQ(results.size(), 1u);
    // Once the cooldown has passed, the same resting hand makes a session ("other").
    scheduler.advance(seconds(0.5));
    sendMany(30, hand(4, radius));
    send({});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].state, GestureState::other);

    // A pinch, then a session too short to classify: it moves the cooldown to its own end.
    sendMany(4, hand(4, 0.3));
    pinch(24, 0.3, -0.004);
    send({});
    ASSERT_EQ(results.size(), 3u);
    scheduler.advance(seconds(0.45));
    sendMany(4, hand(4, 0.3));  // the session starts just after the cooldown ...
    scheduler.advance(seconds(0.1));
    sendMany(14, hand(4, 0.3));  // ... and ends with 2 samples, which refreshes the cooldown
    send({});
    sendMany(30, hand(4, 0.3));
    send({});
    EXPECT_EQ(results.size(), 3u);
}

TEST_F(GestureDetectorTest, StartStopAndTheSystemGestureTapFollowTheTouchSourceAndTheTrust) {
    sourcesStart = false;
    EXPECT_FALSE(detector->start());
    EXPECT_FALSE(detector->isRunning());
    EXPECT_FALSE(tap.installed);
    EXPECT_FALSE(sleepWake.wake);

    sourcesStart = true;
    permission.trusted = false;
    ASSERT_TRUE(detector->start());  // runs without trust, but without the tap
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources.back()->isRunning());
    EXPECT_FALSE(tap.installed);
    permission.trusted = true;
    EXPECT_TRUE(detector->start());  // already running: only the missing tap is installed
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_TRUE(tap.installed);

    detector->stop();
    EXPECT_FALSE(sources.back()->isRunning());
    EXPECT_FALSE(tap.installed);
    EXPECT_FALSE(sleepWake.sleep);
    EXPECT_FALSE(detector->isRunning());
}

TEST_F(GestureDetectorTest, SleepDropsTheSessionAndWakeRebuildsTheTouchSourceAfterADelay) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    sendMany(30, hand(4, 0.2));
    sleepWake.sleep();
    scheduler.runReady();
    send({});
    EXPECT_TRUE(results.empty()) << "the session was dropped without a result";

    auto first = sources.back();
    sleepWake.wake();
    scheduler.advance(seconds(1.4));
    EXPECT_EQ(sources.size(), 1u);
    scheduler.advance(seconds(0.1));
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(sources.back()->isRunning());

    // A failed restart keeps the old, stopped source.
    sourcesStart = false;
    sleepWake.wake();
    scheduler.advance(seconds(1.5));
    EXPECT_EQ(sources.size(), 3u);
    EXPECT_TRUE(detector->isRunning());
}

TEST_F(GestureDetectorTest, TheAccessibilityMonitorStartsAndStopsTheDetectorWhenTrustChanges) {
    permission.trusted = false;
    detector->setLastAccessibilityTrusted(false);
    detector->startAccessibilityMonitor();
    scheduler.advance(seconds(1));
    EXPECT_FALSE(detector->isRunning());

    permission.trusted = true;
    scheduler.advance(seconds(1));
    EXPECT_TRUE(detector->isRunning());
    EXPECT_TRUE(tap.installed);
    EXPECT_EQ(permission.prompts, 0);

    permission.trusted = false;
    scheduler.advance(seconds(1));
    EXPECT_FALSE(detector->isRunning());

    detector->stopAccessibilityMonitor();
    EXPECT_FALSE(detector->lastAccessibilityTrusted().has_value());
    permission.trusted = true;
    scheduler.advance(seconds(3));
    EXPECT_FALSE(detector->isRunning());

    // Started without a stored answer, the first tick only records the trust.
    detector->startAccessibilityMonitor();
    scheduler.advance(seconds(1));
    EXPECT_EQ(detector->lastAccessibilityTrusted(), std::optional<bool>(true));
    EXPECT_FALSE(detector->isRunning());
}

TEST_F(GestureDetectorTest, ResultsAreNotDeliveredOnceTheDetectorIsGone) {
    useFingers(4);
    ASSERT_TRUE(detector->start());
    sendMany(30, hand(4, 0.2));
    sources.back()->deliver(test::frameOf({}, 1.0, 99));  // queued, not yet processed
    auto source = sources.back();
    detector.reset();
    scheduler.advance(seconds(1));
    EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace tb
