#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

namespace tb {

// Durations and monotonic instants are whole nanoseconds, so delays add up exactly
// (0.1 s + 0.2 s lands on 0.3 s) and virtual time orders work without rounding surprises.
using Duration = std::chrono::nanoseconds;

// Monotonic "media time": time since an arbitrary start, never jumping with the wall clock.
using MediaTime = std::chrono::nanoseconds;

[[nodiscard]] constexpr Duration seconds(double value) {
    return Duration(static_cast<std::int64_t>(value * 1e9 + (value >= 0 ? 0.5 : -0.5)));
}

[[nodiscard]] constexpr double toSeconds(Duration duration) {
    return static_cast<double>(duration.count()) / 1e9;
}

}  // namespace tb
