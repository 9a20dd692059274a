/*
 * Tests the cubic-bezier timing curves, how an Animation is sampled and how long it runs, and how
 * an AnimationSequence chains its steps. The named curves are checked against fixed reference
 * values. Custom curves are checked against an independent Bernstein evaluation, so any error in
 * the curve's inverse solving shows up. Animation cases set delay, repeat count, auto-reverse,
 * phase offset and zero duration one at a time, and give the expected value at chosen times.
 */
#include "base/Animation.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

// The curve's point at parameter t, in the Bernstein form (independent of how the curve solves).
double bernstein(double p1, double p2, double t) {
    // The first and last control points are fixed at 0 and 1, so one formula serves for x and for
    // y. For example, with p1 = 0.42, p2 = 0.58 and t = 0.5 it gives 0.1575 + 0.2175 + 0.125 =
    // 0.5.
    const double s = 1 - t;
    return 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t;
}

TEST(TimingCurveTest, NamedCurvesMatchTheirReferenceValues) {
    const struct {
        const char* name;
        TimingCurve curve;
        double at25;
        double at50;
        double at75;
    } cases[] = {
        {"linear", TimingCurve::linear(), 0.25, 0.5, 0.75},
        {"ease-in", TimingCurve::easeIn(), 0.093465, 0.315357, 0.621862},
        {"ease-out", TimingCurve::easeOut(), 0.378138, 0.684643, 0.906535},
        {"ease-in-out", TimingCurve::easeInOut(), 0.129162, 0.5, 0.870838},
    };
    // Each curve must hit 0 and 1 exactly, both at its ends and outside them, not just within the
    // tolerance.
    for (const auto& c : cases) {
        EXPECT_NEAR(c.curve.valueAt(0.25), c.at25, 1e-6) << c.name;
        EXPECT_NEAR(c.curve.valueAt(0.5), c.at50, 1e-6) << c.name;
        EXPECT_NEAR(c.curve.valueAt(0.75), c.at75, 1e-6) << c.name;
        EXPECT_EQ(c.curve.valueAt(0), 0) << c.name;
        EXPECT_EQ(c.curve.valueAt(1), 1) << c.name;
        // Progress outside the animation's time is held at the ends.
        EXPECT_EQ(c.curve.valueAt(-0.5), 0) << c.name;
        EXPECT_EQ(c.curve.valueAt(1.5), 1) << c.name;
    }
}

TEST(TimingCurveTest, CustomCurvesAreSolvedAlongTheirWholeLengthOvershootIncluded) {
    const TimingCurve curves[] = {
        TimingCurve::cubicBezier(0.34, 1.56, 0.64, 1.0),  // overshoots past 1 before settling
        TimingCurve::cubicBezier(0.42, 0, 0.58, 1.0),
        TimingCurve::cubicBezier(0, 0, 0, 1),           // vertical at the start
        TimingCurve::cubicBezier(1, 0, 1, 0),           // flat at the end: Newton stalls, bisection finishes
        TimingCurve::cubicBezier(0.9, -0.5, 0.1, 1.5),  // undershoots, then overshoots
    };
    for (const TimingCurve& curve : curves) {
        // For each parameter t, x is computed from the x control points and fed to valueAt, which
        // must return y at the same t. Only the interior points 0.01 to 0.99 are sampled.
        for (int i = 1; i < 100; ++i) {
            const double t = i / 100.0;
            EXPECT_NEAR(curve.valueAt(bernstein(curve.x1, curve.x2, t)), bernstein(curve.y1, curve.y2, t), 1e-6)
                << curve.x1 << "," << curve.y1 << "," << curve.x2 << "," << curve.y2 << " at t=" << t;
        }
    }
    // A y control point of 1.56 takes the value past 1 midway, yet it must still land exactly on 1
    // at the end.
    const TimingCurve overshoot = TimingCurve::cubicBezier(0.34, 1.56, 0.64, 1.0);
    EXPECT_GT(overshoot.valueAt(0.5), 1.0);
    EXPECT_EQ(overshoot.valueAt(1), 1.0);
}

// Each variant changes one setting of the 0-to-10, one-second animation, so each case checks a
// single rule.
TEST(AnimationTest, SamplingHonoursDelayRepeatsAutoReverseAndPhase) {
    const Animation plain{.from = 0, .to = 10, .duration = seconds(1)};
    Animation delayed = plain;
    delayed.delay = seconds(0.2);
    Animation twice = plain;
    twice.repeatCount = 2;
    Animation reversing = plain;
    reversing.autoReverses = true;
    Animation swinging = reversing;
    swinging.repeatCount = Animation::kRepeatForever;
    Animation ahead = swinging;
    ahead.phaseOffset = seconds(0.5);
    Animation eased = plain;
    eased.curve = TimingCurve::easeOut();
    Animation instant = plain;
    instant.duration = Duration::zero();
    Animation instantBack = instant;
    instantBack.autoReverses = true;

    const struct {
        const char* name;
        const Animation& animation;
        double at;
        double value;
    } cases[] = {
        {"plain before", plain, -1, 0},
        {"plain start", plain, 0, 0},
        {"plain middle", plain, 0.5, 5},
        {"plain end", plain, 1, 10},
        {"plain after", plain, 2, 10},
        {"delayed, waiting", delayed, 0.1, 0},
        {"delayed, starting", delayed, 0.2, 0},
        {"delayed, middle", delayed, 0.7, 5},
        {"delayed, after", delayed, 1.5, 10},
        {"twice, second cycle starts over", twice, 1, 0},
        {"twice, second middle", twice, 1.5, 5},
        {"twice, end", twice, 2, 10},
        {"twice, after", twice, 3, 10},
        {"reversing, turn", reversing, 1, 10},
        {"reversing, way back", reversing, 1.5, 5},
        {"reversing, ends where it began", reversing, 2, 0},
        {"reversing, after", reversing, 3, 0},
        {"swinging, later cycle", swinging, 100.25, 2.5},
        {"swinging, later turn", swinging, 41, 10},
        {"ahead, starts half-way", ahead, 0, 5},
        {"ahead, turns earlier", ahead, 0.5, 10},
        {"ahead, back at the start", ahead, 1.5, 0},
        {"eased middle", eased, 0.5, 6.84643},
        {"instant", instant, 0, 10},
        {"instant and reversed", instantBack, 0, 0},
    };
    // Here is how the swinging and ahead cases work out. Reversing makes a 2 s cycle, so 100.25 s
    // is 0.25 s into the forward half, giving 2.5, and 41 s is at the turn, giving 10. A 0.5 s
    // phase offset moves every sample 0.5 s later. That gives 5 at 0, the turn at 0.5 and the
    // start again at 1.5.
    for (const auto& c : cases) {
        EXPECT_NEAR(c.animation.valueAt(seconds(c.at)), c.value, 1e-4) << c.name;
    }
}

// The end time is delay plus duration × repeats, doubled when the animation reverses. For once
// that is 0.09 + 0.5 = 0.59. For swings it is 0.22 × 2 × 3 = 1.32. A repeat count of 0 counts as
// one run, and repeating forever gives no end.
TEST(AnimationTest, EndTimesCountDelayRepeatsAndReversals) {
    const Animation once{.from = 0, .to = 1, .duration = seconds(0.5), .delay = seconds(0.09)};
    Animation swings = once;
    swings.delay = Duration::zero();
    swings.duration = seconds(0.22);
    swings.repeatCount = 3;
    swings.autoReverses = true;
    Animation forever = swings;
    forever.repeatCount = Animation::kRepeatForever;
    Animation noRepeat = once;
    noRepeat.repeatCount = 0;  // still plays once

    EXPECT_EQ(once.endTime(), seconds(0.59));
    EXPECT_EQ(swings.endTime(), seconds(1.32));
    EXPECT_EQ(noRepeat.endTime(), seconds(0.59));
    EXPECT_EQ(forever.endTime(), std::nullopt);
    EXPECT_EQ(forever.activeDuration(), std::nullopt);
}

TEST(AnimationTest, SwappedEndsSwingInOppositePhaseToAHalfPeriodOffset) {
    // Two neighbours wiggling in opposite directions: swapping the ends is the same as starting
    // one reversed swing later.
    const Animation right{.from = 0.02,
                          .to = -0.02,
                          .duration = seconds(0.22),
                          .curve = TimingCurve::easeInOut(),
                          .repeatCount = Animation::kRepeatForever,
                          .autoReverses = true};
    Animation left = right;
    std::swap(left.from, left.to);
    Animation shifted = right;
    shifted.phaseOffset = seconds(0.22);
    // left runs from -0.02 to 0.02 and right from 0.02 to -0.02 through the same eased progress.
    // Their values are therefore negatives of each other, and both match right sampled one 0.22 s
    // swing later.
    for (int ms = 0; ms <= 1000; ms += 10) {
        const Duration t = std::chrono::milliseconds(ms);
        EXPECT_NEAR(left.valueAt(t), shifted.valueAt(t), 1e-9) << ms << " ms";
        EXPECT_NEAR(left.valueAt(t), -right.valueAt(t), 1e-9) << ms << " ms";
    }
}

// Each step starts when the previous one ends plus its own delay: 0.5, 1.0, and 1.1 after a 0.1 s
// pause. That gives an end of 1.3. During the pause, at 1.05, the step counts as step 2 but holds
// its from value of 1.
TEST(AnimationSequenceTest, StepsFollowOneAnotherAndTheLastValueHolds) {
    const AnimationSequence bubble{{
        {.from = 0, .to = 1, .duration = seconds(0.5)},                         // grow
        {.from = 1, .to = 1, .duration = seconds(0.5)},                         // hold
        {.from = 1, .to = 0, .duration = seconds(0.2), .delay = seconds(0.1)},  // pause, then fade
    }};
    EXPECT_EQ(bubble.endTime(), seconds(1.3));
    const struct {
        double at;
        std::optional<std::size_t> step;
        double value;
    } cases[] = {
        {0, 0, 0},     {0.25, 0, 0.5},         {0.5, 1, 1},          {0.99, 1, 1}, {1.05, 2, 1}, {1.1, 2, 1},
        {1.2, 2, 0.5}, {1.3, std::nullopt, 0}, {9, std::nullopt, 0},
    };
    // Once the last step is over there is no current step, and the value stays at the last step's
    // to value of 0.
    for (const auto& c : cases) {
        EXPECT_EQ(bubble.stepAt(seconds(c.at)), c.step) << c.at;
        EXPECT_NEAR(bubble.valueAt(seconds(c.at)), c.value, 1e-9) << c.at;
    }

    // A step that never ends is where the sequence stays.
    const AnimationSequence endless{{
        {.from = 0, .to = 1, .duration = seconds(0.3)},
        {.from = 1, .to = 2, .duration = seconds(1), .repeatCount = Animation::kRepeatForever},
    }};
    // The forever step starts at 0.3 s. At 1000.8 it is 1000.5 s in, half-way through a one-second
    // run from 1 to 2, so the value is 1.5.
    EXPECT_EQ(endless.endTime(), std::nullopt);
    EXPECT_EQ(endless.stepAt(seconds(1000)), 1u);
    EXPECT_NEAR(endless.valueAt(seconds(1000.8)), 1.5, 1e-9);
    // An empty sequence has no step and reads as 0.
    EXPECT_EQ(AnimationSequence{}.stepAt(Duration::zero()), std::nullopt);
    EXPECT_EQ(AnimationSequence{}.valueAt(seconds(1)), 0);
}

}  // namespace
}  // namespace tb
