#pragma once

#include "base/Animation.h"

namespace tb {

// What page transitions ask of the view: the moved view (the grid's clipping container, or the
// open folder's grid) follows the live offset and springs back; the shown grid runs the page
// transition and reports its end through the view model with the transition's id.
class PageMotionView {
public:
    virtual ~PageMotionView() = default;

    // Holds the moved view at this horizontal offset, without animation.
    virtual void setMovedViewOffset(double x) = 0;
    // Puts the moved view back in place, without animation.
    virtual void resetMovedView() = 0;
    // Animates the moved view back into place with `motion` (LauncherAnimations::springBack from
    // where it is on screen).
    virtual void springBackMovedView(const Animation& motion) = 0;
    // Where the moved view is on screen, running animations included.
    [[nodiscard]] virtual double movedViewPresentationOffset() const = 0;
    // Slides the outgoing page out and the displayed page in from `direction` (+1: from the
    // right), starting at the live offset. Returns false when the page was shown without
    // animation; otherwise the view reports the end with `pageTransitionDidComplete(id)`. The
    // view plays LauncherAnimations::pageTransition for its width and pixel scale and this
    // duration.
    virtual bool runPageTransition(int transitionId, int direction, double liveOffset, Duration duration) = 0;
};

}  // namespace tb
