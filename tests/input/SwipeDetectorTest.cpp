#include "input/SwipeDetector.h"

#include "TouchFrames.h"
#include "base/VirtualScheduler.h"
#include "input/ReplayTouchSource.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

using test::contact;

// Two fingers 0.1 apart whose centroid is (x, y).
std::vector<MTTouch> twoFingers(double x, double y) {
    return {contact(x - 0.05, y), contact(x + 0.05, y)};
}

class SwipeDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        detector = SwipeDetector::create(scheduler, source);
        detector->onSwipe = [this](const SwipeUpdate& update) { updates.push_back(update); };
        ASSERT_TRUE(detector->service().start());
    }

    // Delivers a frame at `timestamp` (seconds, the source's clock) and runs the queues.
    void send(std::vector<MTTouch> touches, double timestamp) {
        source->deliver(test::frameOf(std::move(touches), timestamp, ++frame));
        scheduler.runReady();
    }

    VirtualScheduler scheduler;
    std::shared_ptr<ReplayTouchSource> source = std::make_shared<ReplayTouchSource>();
    std::shared_ptr<SwipeDetector> detector;
    std::vector<SwipeUpdate> updates;
    std::int32_t frame = 0;
};

TEST_F(SwipeDetectorTest, ASwipeStartsOnTheFirstFrameThatReachesTheDistanceButNeverBeforeTheSecond) {
    // Resting fingers never start a swipe.
    for (int i = 0; i < 20; ++i) {
        send(twoFingers(0.5, 0.5), 0.01 * i);
    }
    EXPECT_TRUE(updates.empty());
    send({}, 0.3);

    // A first frame, then one already 0.02 away: the swipe begins on the second frame.
    send(twoFingers(0.5, 0.5), 1.00);
    send(twoFingers(0.52, 0.5), 1.01);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].phase, SwipePhase::began);
    EXPECT_EQ(updates[0].frame, frame);
    send({}, 1.02);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].phase, SwipePhase::ended);

    // Creeping left by 0.005 per frame: 0.010 is not enough, 0.015 is.
    updates.clear();
    send(twoFingers(0.5, 0.5), 2.00);
    send(twoFingers(0.495, 0.5), 2.01);
    send(twoFingers(0.490, 0.5), 2.02);
    EXPECT_TRUE(updates.empty());
    send(twoFingers(0.485, 0.5), 2.03);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].direction, SwipeDirection::left);
    EXPECT_NEAR(updates[0].translation.dx, -0.015, 1e-6);
    EXPECT_NEAR(updates[0].elapsed, 0.03, 1e-9);
}

TEST_F(SwipeDetectorTest, VerticalMovementNeverStartsASwipeUntilTheHorizontalOffsetDominates) {
    send(twoFingers(0.5, 0.5), 0.00);
    for (int i = 1; i <= 10; ++i) {
        send(twoFingers(0.5 + 0.001 * i, 0.5 + 0.02 * i), 0.01 * i);
    }
    EXPECT_TRUE(updates.empty());
    // Back near the starting height but 0.03 to the right of where the fingers landed.
    send(twoFingers(0.53, 0.51), 0.11);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].phase, SwipePhase::began);
    EXPECT_NEAR(updates[0].translation.dx, 0.03, 1e-6);
    EXPECT_NEAR(updates[0].translation.dy, 0.01, 1e-6);
    // The last-frame fields were not moved by the vertical frames: the delta reaches back to
    // the first frame.
    EXPECT_NEAR(updates[0].deltaTranslation.dx, 0.03, 1e-6);
    EXPECT_NEAR(updates[0].elapsed, 0.11, 1e-9);
}

TEST_F(SwipeDetectorTest, TheBeganUpdateMeasuresFromTheLastFrameBeforeTheStart) {
    send(twoFingers(0.50, 0.5), 0.00);
    send(twoFingers(0.505, 0.5), 0.01);  // 0.005: not yet
    send(twoFingers(0.52, 0.5), 0.03);   // 0.02 from the start, 0.015 from the last frame
    ASSERT_EQ(updates.size(), 1u);
    const SwipeUpdate& began = updates[0];
    EXPECT_NEAR(began.deltaTranslation.dx, 0.015, 1e-6);
    EXPECT_NEAR(began.velocity.dx, 0.015 / 0.02, 1e-4);
    EXPECT_NEAR(began.speed, 0.75, 1e-4);
    EXPECT_NEAR(began.acceleration.dx, 0.75 / 0.02, 1e-2);  // the previous velocity was zero
    EXPECT_NEAR(began.speedChangeRate, 0.75 / 0.02, 1e-2);
    EXPECT_EQ(began.axis, SwipeAxis::horizontal);

    send(twoFingers(0.53, 0.5), 0.04);
    ASSERT_EQ(updates.size(), 2u);
    const SwipeUpdate& changed = updates[1];
    EXPECT_EQ(changed.phase, SwipePhase::changed);
    EXPECT_NEAR(changed.translation.dx, 0.03, 1e-6);
    EXPECT_NEAR(changed.velocity.dx, 1.0, 1e-4);
    EXPECT_NEAR(changed.acceleration.dx, (1.0 - 0.75) / 0.01, 1e-2);
}

TEST_F(SwipeDetectorTest, FramesCloserThanA240thOfASecondUseTheFloor) {
    send(twoFingers(0.50, 0.5), 0.000);
    send(twoFingers(0.52, 0.5), 0.010);
    send(twoFingers(0.53, 0.5), 0.011);  // 1 ms later
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_NEAR(updates[1].velocity.dx, 0.01 * 240, 1e-3);
    send(twoFingers(0.54, 0.5), 0.011);  // same timestamp
    EXPECT_NEAR(updates[2].velocity.dx, 0.01 * 240, 1e-3);
}

TEST_F(SwipeDetectorTest, AThirdFingerEndsTheSwipeWithItsOwnFrameAndTwoFingersStartOver) {
    send(twoFingers(0.50, 0.5), 0.00);
    send(twoFingers(0.52, 0.5), 0.01);
    send(twoFingers(0.55, 0.5), 0.02);
    auto three = twoFingers(0.6, 0.5);
    three.push_back(contact(0.9, 0.9));
    send(three, 0.03);
    ASSERT_EQ(updates.size(), 3u);
    const SwipeUpdate& ended = updates[2];
    EXPECT_EQ(ended.phase, SwipePhase::ended);
    EXPECT_EQ(ended.frame, frame);
    EXPECT_EQ(ended.timestamp, 0.03);
    EXPECT_NEAR(ended.translation.dx, 0.05, 1e-6);  // up to the last two-finger frame
    EXPECT_EQ(ended.deltaTranslation, SwipeVector{});
    EXPECT_NEAR(ended.velocity.dx, 3.0, 1e-3);
    EXPECT_EQ(ended.accelerationMagnitude, 0);
    EXPECT_EQ(ended.direction, SwipeDirection::right);

    // Two fingers again: a new pending start, measured from the new landing place.
    send(twoFingers(0.2, 0.5), 0.04);
    send(twoFingers(0.21, 0.5), 0.05);
    EXPECT_EQ(updates.size(), 3u);
    send(twoFingers(0.19, 0.5), 0.06);
    EXPECT_EQ(updates.size(), 3u);
    send(twoFingers(0.188, 0.5), 0.07);
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[3].phase, SwipePhase::began);
    EXPECT_EQ(updates[3].direction, SwipeDirection::left);
}

TEST_F(SwipeDetectorTest, StopEndsARunningSwipeWithTheLastFrameAndDoesNothingWhenIdle) {
    detector->stop();
    scheduler.runReady();
    EXPECT_TRUE(updates.empty());
    EXPECT_FALSE(source->isRunning());

    ASSERT_TRUE(detector->service().start());
    send(twoFingers(0.50, 0.5), 5.00);
    send(twoFingers(0.48, 0.5), 5.01);
    const std::int32_t lastFrame = frame;
    detector->stop();
    scheduler.runReady();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].phase, SwipePhase::ended);
    EXPECT_EQ(updates[1].frame, lastFrame);
    EXPECT_EQ(updates[1].timestamp, 5.01);
    EXPECT_EQ(updates[1].direction, SwipeDirection::left);
}

TEST_F(SwipeDetectorTest, OnlyTouchingContactsCountAndAZeroTranslationPointsRight) {
    // A hovering third contact does not count: still a two-finger swipe.
    auto withHover = [](double x) {
        auto touches = twoFingers(x, 0.5);
        touches.push_back(contact(0.9, 0.1, 1));
        return touches;
    };
    send(withHover(0.50), 0.00);
    send(withHover(0.52), 0.01);
    send(withHover(0.50), 0.02);  // back to where the swipe started
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].translation.dx, 0);
    EXPECT_EQ(updates[1].direction, SwipeDirection::right);
}

}  // namespace
}  // namespace tb
