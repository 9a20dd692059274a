#pragma once

#include "base/Animation.h"

#include <algorithm>

namespace tb {

// The launcher window's own animations. The content zooms about its centre under a slight
// perspective, scaling and fading together.
struct WindowAnimations {
    // The m34 entry of an otherwise identity 3-D transform, for both zooms.
    static constexpr double kPerspective = -0.00125;

    // Scale and opacity of the window's content, animated together.
    struct Zoom {
        Animation scale;
        Animation opacity;

        // When both have ended: the show is done, or the hidden window may close.
        [[nodiscard]] constexpr Duration endTime() const { return std::max(*scale.endTime(), *opacity.endTime()); }
    };

    // Showing: the content comes in from slightly larger than the screen and transparent.
    static constexpr Zoom kZoomIn{
        .scale = {.from = 1.18, .to = 1, .duration = seconds(0.27), .curve = TimingCurve::easeOut()},
        .opacity = {.from = 0, .to = 1, .duration = seconds(0.27), .curve = TimingCurve::easeOut()},
    };
    // Hiding: the content grows past the screen while it fades; the window closes (or is
    // ordered out) when this ends.
    static constexpr Zoom kZoomOut{
        .scale = {.from = 1, .to = 1.35, .duration = seconds(0.21), .curve = TimingCurve::easeIn()},
        .opacity = {.from = 1, .to = 0, .duration = seconds(0.21), .curve = TimingCurve::easeIn()},
    };
};

}  // namespace tb
