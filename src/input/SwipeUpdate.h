#pragma once

#include <QString>

#include <cmath>
#include <cstdint>

namespace tb {

enum class SwipePhase { began, changed, ended };
enum class SwipeAxis { horizontal, vertical };
enum class SwipeDirection { left, right };

[[nodiscard]] inline QString swipePhaseName(SwipePhase phase) {
    switch (phase) {
        case SwipePhase::began:
            return QStringLiteral("began");
        case SwipePhase::changed:
            return QStringLiteral("changed");
        case SwipePhase::ended:
            break;
    }
    return QStringLiteral("ended");
}

// A vector in normalized pad units (or their rates).
struct SwipeVector {
    double dx = 0;
    double dy = 0;
    [[nodiscard]] double length() const { return std::hypot(dx, dy); }
    friend bool operator==(const SwipeVector&, const SwipeVector&) = default;
};

// One step of a horizontal two-finger swipe: positions are centroids of the two contacts.
struct SwipeUpdate {
    SwipePhase phase = SwipePhase::began;
    SwipeAxis axis = SwipeAxis::horizontal;
    SwipeDirection direction = SwipeDirection::right;  // right when translation.dx >= 0
    std::int32_t frame = 0;
    double timestamp = 0;          // seconds, the touch source's clock
    double elapsed = 0;            // since the first frame of the steady two-finger contact
    SwipeVector translation;       // centroid now - centroid at swipe start
    SwipeVector deltaTranslation;  // centroid now - centroid at the previous processed frame
    SwipeVector velocity;          // deltaTranslation / dt
    double speed = 0;
    SwipeVector acceleration;  // (velocity - previous velocity) / dt
    double accelerationMagnitude = 0;
    double speedChangeRate = 0;  // (speed - previous speed) / dt
};

}  // namespace tb
