#include "base/Animation.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

// The Bézier's coordinate along one axis at parameter t, in the power basis: with the end
// points fixed at 0 and 1, B(t) = ((a t + b) t + c) t.
struct BezierAxis {
    double a;
    double b;
    double c;

    [[nodiscard]] static BezierAxis through(double p1, double p2) {
        const double c = 3 * p1;
        const double b = 3 * (p2 - p1) - c;
        return {1 - c - b, b, c};
    }

    [[nodiscard]] double at(double t) const { return ((a * t + b) * t + c) * t; }
    [[nodiscard]] double slopeAt(double t) const { return (3 * a * t + 2 * b) * t + c; }
};

// The parameter t at which the time axis reaches x. The time axis rises monotonically (its
// control points lie in [0, 1]), so Newton's method converges from x itself in a few steps on
// any ordinary curve; where the slope vanishes, bisection finishes the job.
double solveForTime(const BezierAxis& time, double x) {
    constexpr double kEpsilon = 1e-9;
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = time.at(t) - x;
        if (std::abs(error) < kEpsilon) {
            return t;
        }
        const double slope = time.slopeAt(t);
        if (std::abs(slope) < 1e-6) {
            break;
        }
        t -= error / slope;
    }
    double low = 0;
    double high = 1;
    t = x;
    for (int i = 0; i < 60 && high - low > kEpsilon; ++i) {
        if (time.at(t) < x) {
            low = t;
        } else {
            high = t;
        }
        t = (low + high) / 2;
    }
    return t;
}

// t modulo m into [0, m), for a positive m.
Duration wrap(Duration t, Duration m) {
    const Duration r = t % m;
    return r < Duration::zero() ? r + m : r;
}

}  // namespace

double TimingCurve::valueAt(double progress) const {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (*this == linear() || x == 0 || x == 1) {
        return x;
    }
    const BezierAxis time = BezierAxis::through(x1, x2);
    const BezierAxis value = BezierAxis::through(y1, y2);
    return value.at(solveForTime(time, x));
}

double Animation::valueAt(Duration elapsed) const {
    if (duration <= Duration::zero()) {
        return autoReverses ? from : to;
    }
    const auto active = activeDuration();
    Duration local = std::max(elapsed - delay, Duration::zero());
    const bool atEnd = active && local >= *active;
    if (atEnd) {
        local = *active;
    }
    const Duration cycle = autoReverses ? 2 * duration : duration;
    Duration inCycle = wrap(local + phaseOffset, cycle);
    if (atEnd && inCycle == Duration::zero()) {
        inCycle = cycle;  // the end of the last cycle, not the start of another
    }
    const Duration forward = inCycle <= duration ? inCycle : cycle - inCycle;
    const double progress = static_cast<double>(forward.count()) / static_cast<double>(duration.count());
    return from + (to - from) * curve.valueAt(progress);
}

std::optional<Duration> AnimationSequence::endTime() const {
    Duration total{};
    for (const Animation& step : steps) {
        const auto end = step.endTime();
        if (!end) {
            return std::nullopt;
        }
        total += *end;
    }
    return total;
}

std::optional<std::size_t> AnimationSequence::stepAt(Duration elapsed) const {
    Duration start{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto end = steps[i].endTime();
        if (!end || elapsed < start + *end) {
            return i;
        }
        start += *end;
    }
    return std::nullopt;
}

double AnimationSequence::valueAt(Duration elapsed) const {
    Duration start{};
    for (const Animation& step : steps) {
        const auto end = step.endTime();
        if (!end || elapsed < start + *end) {
            return step.valueAt(elapsed - start);
        }
        start += *end;
    }
    return steps.empty() ? 0 : steps.back().valueAt(*steps.back().endTime());
}

}  // namespace tb
