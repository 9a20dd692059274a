#pragma once

#include "base/Time.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tb {

// How an animation's value moves over its time: a cubic Bézier from (0, 0) to (1, 1) through
// two control points. The named curves are the usual ones; a custom curve may leave [0, 1] on
// the value axis (an overshoot), never on the time axis.
struct TimingCurve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    [[nodiscard]] static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    [[nodiscard]] static constexpr TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    [[nodiscard]] static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    [[nodiscard]] static constexpr TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }
    [[nodiscard]] static constexpr TimingCurve cubicBezier(double x1, double y1, double x2, double y2) {
        return {x1, y1, x2, y2};
    }

    // The eased progress at `progress` of the time (clamped to [0, 1]).
    [[nodiscard]] double valueAt(double progress) const;

    friend bool operator==(const TimingCurve&, const TimingCurve&) = default;
};

// One property animated from one value to another: a scale, an opacity, an offset in points or
// an angle in radians. The view samples it with valueAt or hands its figures to its toolkit.
//
// Time runs from the start of the animation: nothing moves until `delay` has passed, then one
// cycle takes `duration` (twice that when it auto-reverses: forward, then back), played
// `repeatCount` times (at least once) or for ever. `phaseOffset` starts the cycle that far in, so two
// animations with the same figures can swing out of step. Before the delay the value is the
// starting one, after the end the final one (an auto-reversed animation ends where it began).
struct Animation {
    static constexpr int kRepeatForever = -1;

    double from = 0;
    double to = 0;
    Duration duration{};
    Duration delay{};
    TimingCurve curve = TimingCurve::linear();
    int repeatCount = 1;
    bool autoReverses = false;
    Duration phaseOffset{};
    // The value adds to the property's resting value instead of replacing it.
    bool additive = false;

    [[nodiscard]] constexpr bool repeatsForever() const { return repeatCount == kRepeatForever; }
    // The time from the end of the delay to the end; none for an animation that never ends.
    [[nodiscard]] constexpr std::optional<Duration> activeDuration() const {
        if (repeatsForever()) {
            return std::nullopt;
        }
        const Duration cycle = autoReverses ? 2 * duration : duration;
        return cycle * (repeatCount > 1 ? repeatCount : 1);
    }
    // From the start to the end, delay included; none for an animation that never ends.
    [[nodiscard]] constexpr std::optional<Duration> endTime() const {
        const auto active = activeDuration();
        return active ? std::optional<Duration>(delay + *active) : std::nullopt;
    }
    [[nodiscard]] double valueAt(Duration elapsed) const;

    friend bool operator==(const Animation&, const Animation&) = default;
};

// Steps played one after another, each starting when the one before has ended (its own delay
// then adds a pause). A step that never ends is the last one that plays.
struct AnimationSequence {
    std::vector<Animation> steps;

    // None when a step never ends.
    [[nodiscard]] std::optional<Duration> endTime() const;
    // The step running at `elapsed` (in its delay counts as running); none after the end or
    // for an empty sequence.
    [[nodiscard]] std::optional<std::size_t> stepAt(Duration elapsed) const;
    // The running step's value; after the end the last step's final value (0 with no steps).
    [[nodiscard]] double valueAt(Duration elapsed) const;
};

}  // namespace tb
