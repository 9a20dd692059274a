#pragma once

#include "base/Animation.h"

#include <cmath>

namespace tb {

// The launcher grid's animations: the page transition, the spring-back of the moved grid, the
// items making room during a drag and the edit-mode wiggle. Offsets are in points along x,
// positive to the right.
struct LauncherAnimations {
    // --- page transitions -----------------------------------------------------------------------
    static constexpr TimingCurve kPageTransitionCurve = TimingCurve::easeInOut();
    // Keyboard, page dots, commands, the mouse wheel, gestures that turn at the threshold, edge
    // turns during an item drag; also the slowest swipe.
    static constexpr Duration kPageTransitionDuration = seconds(0.8);
    // The fastest swipe.
    static constexpr Duration kPageTransitionMinDuration = seconds(0.15);
    // An edge turn during an item drag that adds a new, empty last page.
    static constexpr Duration kNewPageTransitionDuration = seconds(0.4);

    // The incoming page (the grid, already showing it) slides in from one page width beyond
    // the live offset while a snapshot of the outgoing page slides out and fades.
    struct PageTransition {
        Animation incomingOffset;
        Animation outgoingOffset;
        Animation outgoingOpacity;
    };

    // `direction` +1 brings the next page in from the right, -1 the previous one from the
    // left; the transition starts from `liveOffset` where a gesture left the grid. Offsets are
    // rounded to whole device pixels (`pixelScale` pixels per point, halves away from zero) so
    // that the snapshot and the grid move on pixel boundaries.
    [[nodiscard]] static PageTransition pageTransition(int direction, double liveOffset, double width,
                                                       double pixelScale, Duration duration) {
        const auto px = [pixelScale](double v) { return std::round(v * pixelScale) / pixelScale; };
        const double start = px(liveOffset);
        const double pageWidth = px(width * direction);
        const auto slide = [duration](double from, double to) {
            return Animation{.from = from, .to = to, .duration = duration, .curve = kPageTransitionCurve};
        };
        return {slide(start + pageWidth, 0), slide(start, -pageWidth), slide(1, 0)};
    }

    // --- spring-back ----------------------------------------------------------------------------
    // A gesture that did not turn the page: the moved grid returns from where it is on screen.
    static constexpr Duration kSpringBackDuration = seconds(0.22);
    [[nodiscard]] static constexpr Animation springBack(double fromOffset) {
        return {.from = fromOffset, .to = 0, .duration = kSpringBackDuration, .curve = TimingCurve::easeOut()};
    }

    // --- item drags ----------------------------------------------------------------------------
    // Cells moving or inserted to make room for the dragged item (pages of fewer than 60 items;
    // larger pages update at once). The value is the fraction of the way from the old place to
    // the new. No curve is named for it: linear.
    static constexpr Animation kItemMove{.from = 0, .to = 1, .duration = seconds(0.18)};

    // --- edit mode -----------------------------------------------------------------------------
    // Each icon rocks about its centre and sways sideways, added to its resting transform.
    struct Wiggle {
        Animation rotation;  // radians
        Animation offsetX;   // points
    };
    // Neighbours swing in opposite directions: the launcher passes whether the item's index is
    // odd as `phaseFlag`.
    [[nodiscard]] static constexpr Wiggle wiggle(bool phaseFlag) {
        const double side = phaseFlag ? 1 : -1;
        const auto swing = [side](double amplitude) {
            return Animation{.from = side * amplitude,
                             .to = -side * amplitude,
                             .duration = seconds(0.22),
                             .curve = TimingCurve::easeInOut(),
                             .repeatCount = Animation::kRepeatForever,
                             .autoReverses = true,
                             .additive = true};
        };
        return {swing(0.02), swing(0.7)};
    }
    // The wiggle of the cell at `index` in its grid.
    [[nodiscard]] static constexpr Wiggle wiggleForCell(int index) { return wiggle(index % 2 != 0); }
};

}  // namespace tb
