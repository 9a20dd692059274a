#pragma once

#include "base/Time.h"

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
    // Animates the moved view from where it is on screen back into place.
    virtual void springBackMovedView(Duration duration) = 0;
    // Where the moved view is on screen, running animations included.
    [[nodiscard]] virtual double movedViewPresentationOffset() const = 0;
    // Slides the outgoing page out and the displayed page in from `direction` (+1: from the
    // right), starting at the live offset. Returns false when the page was shown without
    // animation; otherwise the view reports the end with `pageTransitionDidComplete(id)`.
    virtual bool runPageTransition(int transitionId, int direction, double liveOffset, Duration duration) = 0;
};

}  // namespace tb
