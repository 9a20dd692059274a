#pragma once

#include "input/GestureResult.h"

#include <optional>
#include <span>

namespace tb {

// One frame of a warmed-up pinch session, measured against the session's baseline.
struct PinchSample {
    double net = 0;           // the spread change beyond the hand's movement, signed like the change
    double metric = 0;        // the frame's spread metric
    double displacement = 0;  // how far the centroid is from the baseline's
};

// Decides whether the spread change of a steady, warmed-up session is a pinch in, a pinch out
// or neither. Pure: counting fingers, the warm-up, the cooldown, time stamps and reporting are
// the detector's; this sees only the samples and the baseline spread they are measured from.
class PinchClassifier {
public:
    struct Thresholds {
        int minFrames = 5;                   // fewest samples for a final classification
        double pinchThreshold = 0.015;       // spread change (normalized pad units) that counts
        double deltaRatioThreshold = 1.25;   // most centroid movement per unit of spread change
        double deltaNetSupportRatio = 0.25;  // share of the threshold the mean net change must reach
                                             // for the raw spread change to support a pinch
        int liveTrendWindowFrames = 8;       // latest samples the live trend averages
        int trimTailSamples = 3;             // samples dropped from the end before the final verdict
    };

    struct Verdict {
        GestureState state = GestureState::other;
        double endMetric = 0;   // spread at the last evaluated sample
        double delta = 0;       // endMetric minus the baseline
        double confidence = 0;  // strength of the evidence / pinchThreshold
    };

    explicit PinchClassifier(const Thresholds& thresholds) : t_(thresholds) {}

    // A frame with spread `metric` whose centroid moved `displacement` from the baseline's: only
    // the part of the spread change beyond that movement counts, so a hand that slides without
    // changing its spread gives 0.
    [[nodiscard]] static PinchSample sample(double metric, double baselineMetric, double displacement);

    // While the session runs: a pinch when the latest window of net changes trends past the
    // threshold and the spread change since the baseline agrees; none otherwise, also while
    // there are fewer samples than the window.
    [[nodiscard]] std::optional<Verdict> classifyLive(std::span<const PinchSample> samples,
                                                      double baselineMetric) const;

    // When the session ends: the samples without their tail; `latestMetric` stands in for the
    // end when the trimming leaves none. A verdict of `other` means no pinch; none means too
    // few samples to say.
    [[nodiscard]] std::optional<Verdict> classifyFinal(std::span<const PinchSample> samples, double baselineMetric,
                                                       double latestMetric) const;

private:
    // The spread change over the centroid's movement; 999 when the change is too small to
    // divide by.
    [[nodiscard]] static double displacementRatio(double displacement, double delta);

    Thresholds t_;
};

}  // namespace tb
