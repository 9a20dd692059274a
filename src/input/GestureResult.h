#pragma once

#include <QDateTime>
#include <QString>

namespace tb {

enum class GestureState { pinchIn, pinchOut, other };

[[nodiscard]] inline QString gestureStateName(GestureState state) {
    switch (state) {
        case GestureState::pinchIn:
            return QStringLiteral("pinchIn");
        case GestureState::pinchOut:
            return QStringLiteral("pinchOut");
        case GestureState::other:
            break;
    }
    return QStringLiteral("other");
}

// One classified pinch session (or a live report from a running one).
struct GestureResult {
    GestureState state = GestureState::other;
    int fingerCount = 0;     // active touches when the session started
    double startMetric = 0;  // spread at the session's baseline
    double endMetric = 0;    // spread at the end of the evaluated samples
    double delta = 0;        // endMetric - startMetric
    double confidence = 0;   // strength of the evidence / pinch threshold
    int frameCount = 0;      // samples behind the result
    QDateTime startTime;     // when the session or its current phase began
    QDateTime endTime;       // when the result was made
};

}  // namespace tb
