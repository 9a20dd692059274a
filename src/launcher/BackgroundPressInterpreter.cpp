/*
 * Turns mouse presses on the launcher background into page-drag and click calls on the delegate.
 * mouseDown decides once per press whether it is tracked. mouseDragged and mouseUp act only on
 * tracked presses, and mouseUp clears the state so the next press starts fresh.
 */
#include "launcher/BackgroundPressInterpreter.h"

#include <cmath>

namespace tb {

void BackgroundPressInterpreter::mouseDown(Point location, bool onControl) {
    if (onControl) {
        shouldHandleDrag_ = false;
        delegate_.backgroundPressPassedOn(location);
        return;
    }
    shouldHandleDrag_ = true;
    isDragging_ = true;
    dragStart_ = location;
    delta_ = 0;
    delegate_.backgroundDragBegan();
}

void BackgroundPressInterpreter::mouseDragged(Point location) {
    if (shouldHandleDrag_ && isDragging_ && dragStart_) {
        // Travel is horizontal only and measured from the press point, not from the previous drag
        // position.
        delta_ = location.x - dragStart_->x;
        delegate_.backgroundDragChanged(delta_);
    }
}

void BackgroundPressInterpreter::mouseUp(Point /*location*/) {
    if (!(shouldHandleDrag_ && isDragging_)) {
        return;
    }
    // Copied before the reset so the delegate gets this press's travel. A travel of -3 ends the
    // drag with -3 and also counts as a click.
    const double delta = delta_;
    isDragging_ = false;
    dragStart_.reset();
    delta_ = 0;
    shouldHandleDrag_ = false;
    // The drag ends in both cases, so a click never leaves the page gesture open.
    delegate_.backgroundDragEnded(delta);
    if (std::abs(delta) < kClickTravel) {
        delegate_.backgroundClicked();
    }
}

}  // namespace tb
