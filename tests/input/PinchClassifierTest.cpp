/*
 * Checks PinchClassifier against sample sequences built by hand. sample() turns a spread metric,
 * the baseline and the hand's displacement into a PinchSample. classifyLive() judges the newest
 * window of samples while a gesture runs. classifyFinal() judges a finished session after dropping
 * its tail samples, and it can return no verdict at all. The helpers build samples either through
 * sample() or directly, so that a case can set its trend and its overall spread change apart. The
 * expected confidences are written as fractions of 0.015.
 */
#include "input/PinchClassifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace tb {
namespace {

// The spread when the gesture began, shared by every case. A metric below it means the fingers
// closed.
constexpr double kBaseline = 0.3;

// A hand whose spread changes by `step` every frame without moving its centroid.
std::vector<PinchSample> steadyPinch(int frames, double step) {
    std::vector<PinchSample> samples;
    for (int i = 1; i <= frames; ++i) {
        // Sample i has spread baseline + i*step and no displacement, so its net is i*step. With
        // step -0.004 over 8 frames the nets run from -0.004 to -0.032, with a mean of -0.018.
        samples.push_back(PinchClassifier::sample(kBaseline + i * step, kBaseline, 0));
    }
    return samples;
}

// `count` samples of the given net change, then one ending at `lastMetric` with `lastDisplacement`.
std::vector<PinchSample> netsThen(int count, double net, double lastNet, double lastMetric, double lastDisplacement) {
    // Built directly rather than through sample(), so a net need not equal metric - baseline. This
    // lets a case make the trend (the nets) disagree with the final spread change (the last
    // metric). The braces are ordered net, metric, displacement.
    std::vector<PinchSample> samples(static_cast<std::size_t>(count), PinchSample{net, kBaseline, 0});
    samples.push_back({lastNet, lastMetric, lastDisplacement});
    return samples;
}

std::vector<PinchSample> concat(std::vector<PinchSample> a, const std::vector<PinchSample>& b) {
    // `a` is taken by value, so the caller's vector is left untouched and the joined copy is
    // returned.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PinchClassifierTest, ASampleCountsOnlyTheSpreadChangeBeyondTheHandsMovement) {
    const struct {
        double metric;
        double displacement;
        double net;
    } cases[] = {
        {0.32, 0, 0.02}, {0.28, 0, -0.02}, {0.32, 0.005, 0.015}, {0.28, 0.005, -0.015},
        {0.28, 0.03, 0}, {0.30, 0, 0},     {0.30, 0.01, 0},
    };
    // Each row expects metric - baseline shrunk toward zero by the displacement, stopping at zero.
    // For example, 0.32 moved by 0.005 keeps 0.015, while 0.28 moved by 0.03 keeps 0.
    for (const auto& c : cases) {
        const PinchSample s = PinchClassifier::sample(c.metric, kBaseline, c.displacement);
        EXPECT_NEAR(s.net, c.net, 1e-12) << c.metric << " moved " << c.displacement;
        // The raw metric and displacement pass through unchanged beside the net.
        EXPECT_EQ(s.metric, c.metric);
        EXPECT_EQ(s.displacement, c.displacement);
    }
}

TEST(PinchClassifierTest, TheLiveTrendReportsAPinchOnlyWhenTheLatestWindowAndTheSpreadChangeAgree) {
    // Default thresholds.
    const PinchClassifier classifier({});
    const struct {
        const char* name;
        std::vector<PinchSample> samples;
        std::optional<GestureState> state;
    } cases[] = {
        {"closing steadily", steadyPinch(8, -0.004), GestureState::pinchIn},
        {"opening steadily", steadyPinch(8, 0.004), GestureState::pinchOut},
        {"one sample short of the window", steadyPinch(7, -0.004), std::nullopt},
        {"too slow a trend", steadyPinch(8, -0.002), std::nullopt},
        {"only the latest window counts", concat({{0.1, kBaseline, 0}, {0.1, kBaseline, 0}}, steadyPinch(8, -0.004)),
         GestureState::pinchIn},
        {"the hand slid more than the spread changed", netsThen(7, -0.03, 0, kBaseline - 0.02, 0.03), std::nullopt},
        {"the spread barely changed since the baseline", netsThen(7, -0.02, -0.02, kBaseline - 0.01, 0), std::nullopt},
        {"trend and change disagree", netsThen(7, -0.02, -0.02, kBaseline + 0.02, 0), std::nullopt},
    };
    // Seven samples fall one short, so the window is eight samples. Step -0.002 gives a mean of
    // only -0.009. The two leading 0.1 samples fall outside the last eight and are ignored.
    for (const auto& c : cases) {
        const auto verdict = classifier.classifyLive(c.samples, kBaseline);
        ASSERT_EQ(verdict.has_value(), c.state.has_value()) << c.name;
        if (verdict) {
            EXPECT_EQ(verdict->state, *c.state) << c.name;
        }
    }
    // Closing steadily: the window's mean is -0.018, the spread has changed by -0.032.
    const auto closing = classifier.classifyLive(steadyPinch(8, -0.004), kBaseline);
    ASSERT_TRUE(closing);
    EXPECT_NEAR(closing->endMetric, kBaseline - 0.032, 1e-12);
    EXPECT_NEAR(closing->delta, -0.032, 1e-12);
    // The expected confidence is 0.032 / 0.015, about 2.13, for a spread change of -0.032.
    EXPECT_NEAR(closing->confidence, 0.032 / 0.015, 1e-9);
}

TEST(PinchClassifierTest, TheFinalVerdictWeighsTheTrimmedSamples) {
    PinchClassifier::Thresholds noTrim;
    // Zero keeps every sample, tail included.
    noTrim.trimTailSamples = 0;
    PinchClassifier::Thresholds shortSessions;
    // Lets a two-sample session pass the length check, so the trimming itself can be tested.
    shortSessions.minFrames = 2;
    const struct {
        const char* name;
        PinchClassifier::Thresholds thresholds;
        std::vector<PinchSample> samples;
        std::optional<GestureState> state;
        double confidence;
    } cases[] = {
        {"too few samples", {}, steadyPinch(4, -0.01), std::nullopt, 0},
        // Kept: five samples down to -0.020, mean -0.012: not past the threshold on its own,
        // but the spread change supports it.
        {"a moderate pinch in", {}, steadyPinch(8, -0.004), GestureState::pinchIn, 0.020 / 0.015},
        {"a moderate pinch out", {}, steadyPinch(8, 0.004), GestureState::pinchOut, 0.020 / 0.015},
        {"a strong mean needs no support",
         {},
         concat(netsThen(4, -0.02, -0.02, kBaseline - 0.01, 0), steadyPinch(3, 0)),
         GestureState::pinchIn,
         0.02 / 0.015},
        {"a sliding hand", {}, netsThen(7, 0, 0, kBaseline, 0.05), GestureState::other, 0},
        {"a hand that slid too far to support the change",
         {},
         concat(netsThen(4, -0.01, -0.01, kBaseline - 0.02, 0.03), steadyPinch(3, 0)),
         GestureState::other,
         0.01 / 0.015},
        {"a change only in the tail is trimmed away",
         {},
         concat(steadyPinch(5, 0), steadyPinch(3, -0.02)),
         GestureState::other,
         0},
        {"...and counts without trimming", noTrim, concat(steadyPinch(5, 0), steadyPinch(3, -0.02)),
         GestureState::pinchIn, 0.06 / 0.015},
    };
    // The default trim drops three tail samples. Eight samples of step -0.004 keep -0.004 through
    // -0.020. The tail case keeps only its five zeros unless trimming is off, in which case it
    // ends at -0.06.
    for (const auto& c : cases) {
        // 0.25 is the latest spread, which the classifier uses when no samples survive trimming.
        const auto verdict = PinchClassifier(c.thresholds).classifyFinal(c.samples, kBaseline, 0.25);
        ASSERT_EQ(verdict.has_value(), c.state.has_value()) << c.name;
        if (verdict) {
            EXPECT_EQ(verdict->state, *c.state) << c.name;
            EXPECT_NEAR(verdict->confidence, c.confidence, 1e-9) << c.name;
            // For every verdict, delta is the end metric minus the baseline.
            EXPECT_NEAR(verdict->delta, verdict->endMetric - kBaseline, 1e-12) << c.name;
        }
    }
    // When the trimming leaves nothing, the latest spread stands in for the end.
    const auto trimmedAway = PinchClassifier(shortSessions).classifyFinal(steadyPinch(2, -0.02), kBaseline, 0.25);
    ASSERT_TRUE(trimmedAway);
    EXPECT_EQ(trimmedAway->state, GestureState::other);
    EXPECT_EQ(trimmedAway->endMetric, 0.25);
}

}  // namespace
}  // namespace tb
