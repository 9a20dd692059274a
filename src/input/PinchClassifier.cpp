/*
 * Turns per-frame spread measurements into pinch verdicts. sample() removes the centroid's
 * movement from each frame's spread change. classifyLive and classifyFinal average those net
 * changes and check them against the raw change since the baseline. Both share displacementRatio
 * to reject changes that the hand's sliding explains, and both scale confidence by pinchThreshold.
 * The live check looks only at the latest window of samples; the final check drops the tail first
 * and falls back to latestMetric when nothing is left.
 */
#include "input/PinchClassifier.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tb {
namespace {

// Averages the net field. It returns 0 for no samples, so a session trimmed to nothing reads as no
// trend and cannot pass the support test in classifyFinal.
double meanNet(std::span<const PinchSample> samples) {
    if (samples.empty()) {
        return 0;
    }
    const double sum =
        std::accumulate(samples.begin(), samples.end(), 0.0, [](double s, const PinchSample& p) { return s + p.net; });
    return sum / static_cast<double>(samples.size());
}

}  // namespace

PinchSample PinchClassifier::sample(double metric, double baselineMetric, double displacement) {
    const double d = metric - baselineMetric;
    // Example: baseline 0.20, metric 0.23 and displacement 0.01 give d 0.03 and net 0.02. With
    // displacement 0.05 the movement covers the whole change, and net clamps to 0 rather than
    // flipping sign.
    const double netMagnitude = std::max(std::abs(d) - displacement, 0.0);
    return {d >= 0 ? netMagnitude : -netMagnitude, metric, displacement};
}

double PinchClassifier::displacementRatio(double displacement, double delta) {
    // The 0.001 floor avoids dividing by a near-zero change. 999 is far above the default 1.25
    // limit, so a change that small never passes the ratio check.
    return std::abs(delta) > 0.001 ? displacement / std::abs(delta) : 999;
}

std::optional<PinchClassifier::Verdict> PinchClassifier::classifyLive(std::span<const PinchSample> samples,
                                                                      double baselineMetric) const {
    // A negative window setting counts as 0, which turns live verdicts off altogether.
    const auto window = static_cast<std::size_t>(std::max(t_.liveTrendWindowFrames, 0));
    if (window == 0 || samples.size() < window) {
        return std::nullopt;
    }
    const double trend = meanNet(samples.last(window));
    GestureState candidate;
    // With the default threshold 0.015, a window averaging -0.02 gives a pinch-in candidate; one
    // averaging 0.01 is too weak either way.
    if (trend <= -t_.pinchThreshold) {
        candidate = GestureState::pinchIn;
    } else if (trend >= t_.pinchThreshold) {
        candidate = GestureState::pinchOut;
    } else {
        return std::nullopt;
    }
    const PinchSample& latest = samples.back();
    const double d = latest.metric - baselineMetric;
    // The latest frame must agree with the trend. Its raw change must reach the threshold and must
    // not be mostly centroid movement. It must also share the trend's sign, since the product is
    // positive only when both point the same way.
    if (std::abs(d) < t_.pinchThreshold || displacementRatio(latest.displacement, d) > t_.deltaRatioThreshold ||
        trend * d <= 0) {
        return std::nullopt;
    }
    // Confidence takes the stronger of the two pieces of evidence. Trend -0.02 and d -0.03 give
    // 0.03 / 0.015 = 2.
    return Verdict{candidate, latest.metric, d, std::max(std::abs(trend), std::abs(d)) / t_.pinchThreshold};
}

std::optional<PinchClassifier::Verdict> PinchClassifier::classifyFinal(std::span<const PinchSample> samples,
                                                                       double baselineMetric,
                                                                       double latestMetric) const {
    // The count is checked before trimming. A negative minFrames counts as 0, so any number of
    // samples passes.
    if (samples.size() < static_cast<std::size_t>(std::max(t_.minFrames, 0))) {
        return std::nullopt;
    }
    // The fingers' last frames, as they lift or land, say nothing about the pinch.
    const std::size_t trim = std::min(static_cast<std::size_t>(std::max(t_.trimTailSamples, 0)), samples.size());
    const std::span<const PinchSample> kept = samples.first(samples.size() - trim);

    const double net = meanNet(kept);
    const double lastMetric = kept.empty() ? latestMetric : kept.back().metric;
    const double lastDisplacement = kept.empty() ? 0 : kept.back().displacement;
    const double d = lastMetric - baselineMetric;
    // The raw change can carry the verdict only when all of these hold: the mean net change
    // reaches a share of the threshold (0.25 × 0.015 = 0.00375 by default), the raw change reaches
    // the threshold, the movement stays within deltaRatioThreshold of it, and both changes point
    // the same way.
    const bool supported = std::abs(net) >= t_.deltaNetSupportRatio * t_.pinchThreshold &&
                           std::abs(d) >= t_.pinchThreshold &&
                           displacementRatio(lastDisplacement, d) <= t_.deltaRatioThreshold && net * d > 0;
    const double strength = supported ? std::max(std::abs(net), std::abs(d)) : std::abs(net);

    GestureState state = GestureState::other;
    // A strong mean net change decides on its own; otherwise a supported raw change decides by its
    // sign. For example, net -0.005 is below the threshold alone, but with d -0.02 and little
    // movement it is supported and yields pinchIn.
    if (net <= -t_.pinchThreshold || (supported && d < 0)) {
        state = GestureState::pinchIn;
    } else if (net >= t_.pinchThreshold || (supported && d > 0)) {
        state = GestureState::pinchOut;
    }
    // Unlike classifyLive, this returns a verdict whenever there are enough samples, with `other`
    // when neither test holds. The strength ignores d unless the raw change was supported.
    return Verdict{state, lastMetric, d, strength / t_.pinchThreshold};
}

}  // namespace tb
