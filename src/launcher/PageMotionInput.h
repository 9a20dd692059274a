#pragma once

namespace tb {

// Scroll events as the views hand them over: deltas in points, the trackpad's gesture phase and
// momentum phase (none for a mouse wheel), and the event's timestamp in seconds.
enum class ScrollPhase { none, mayBegin, began, changed, stationary, ended, cancelled };

struct ScrollEvent {
    double deltaX = 0;
    double deltaY = 0;
    ScrollPhase phase = ScrollPhase::none;
    ScrollPhase momentumPhase = ScrollPhase::none;
    double timestamp = 0;
};

// One report of the two-finger swipe detector: translation and velocity in pad units (the pad's
// width is 1), timestamp in seconds.
enum class SwipeSamplePhase { began, changed, ended };

struct SwipeSample {
    SwipeSamplePhase phase = SwipeSamplePhase::began;
    double timestamp = 0;
    double translationX = 0;
    double velocityX = 0;
};

}  // namespace tb
