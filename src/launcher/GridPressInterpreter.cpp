/*
 * Tracks one press at a time. mouseDown decides between an item press, which starts the long-press
 * timer, and an empty-area drag, which is reported to the delegate at once. mouseDragged reports
 * horizontal travel, or cancels the timer once the pointer leaves the slop. mouseUp ends any empty
 * drag, then either swallows the press, reports an empty click or reports an item click.
 */
#include "launcher/GridPressInterpreter.h"

#include <cmath>

namespace tb {

GridPressInterpreter::GridPressInterpreter(GridPressDelegate& delegate, Queue& mainQueue)
    : delegate_(delegate), main_(mainQueue) {}

void GridPressInterpreter::mouseDown(Point location, std::optional<int> item) {
    // A new press drops the timer and long-press flag left over from the earlier press.
    longPressTimer_.cancel();
    isLongPressTriggered_ = false;
    if (item) {
        pressBeganOnEmptySpace_ = false;
        mouseDownItem_ = item;
        mouseDownLocation_ = location;
        longPressTimer_.schedule(main_, kLongPressDuration, lifetime_.guard([this] { longPressFired(); }));
        return;
    }
    pressBeganOnEmptySpace_ = true;
    mouseDownItem_.reset();
    mouseDownLocation_.reset();
    isEmptyAreaDragging_ = true;
    emptyAreaDragStart_ = location;
    emptyAreaDragDelta_ = 0;
    delegate_.gridEmptyAreaDragBegan();
}

void GridPressInterpreter::mouseDragged(Point location) {
    if (isEmptyAreaDragging_ && emptyAreaDragStart_) {
        // Only x travel from the press point counts; vertical movement is ignored.
        emptyAreaDragDelta_ = location.x - emptyAreaDragStart_->x;
        delegate_.gridEmptyAreaDragChanged(emptyAreaDragDelta_);
        return;
    }
    // Moving past the slop stops only the long press; a release on the same item can still click.
    if (mouseDownLocation_ && distance(location, *mouseDownLocation_) > kLongPressSlop) {
        longPressTimer_.cancel();
    }
}

void GridPressInterpreter::longPressFired() {
    isLongPressTriggered_ = true;
    delegate_.gridLongPressRecognized();
}

void GridPressInterpreter::mouseUp(Point /*location*/, std::optional<int> item) {
    longPressTimer_.cancel();
    // Captured before the reset below, because the empty-click test needs it.
    const double delta = emptyAreaDragDelta_;
    if (isEmptyAreaDragging_) {
        delegate_.gridEmptyAreaDragEnded(delta);
        isEmptyAreaDragging_ = false;
        emptyAreaDragStart_.reset();
        emptyAreaDragDelta_ = 0;
    }
    if (isDragSessionActive_ || isLongPressTriggered_) {
        resetPressState();
        pressBeganOnEmptySpace_ = false;
        return;
    }
    if (pressBeganOnEmptySpace_) {
        pressBeganOnEmptySpace_ = false;
        // The travel must be under 5 points either way: −4 clicks, 5 does not.
        if (std::abs(delta) < kClickTravel) {
            delegate_.gridEmptyAreaClicked();
        }
    } else if (mouseDownItem_ && item == mouseDownItem_) {
        const int clicked = *mouseDownItem_;
        // The state is cleared before the delegate runs.
        resetPressState();
        delegate_.gridItemClicked(clicked);
        return;
    }
    resetPressState();
}

// Leaves the empty-area drag fields and pressBeganOnEmptySpace_ untouched.
void GridPressInterpreter::resetPressState() {
    isDragSessionActive_ = false;
    isLongPressTriggered_ = false;
    mouseDownItem_.reset();
    mouseDownLocation_.reset();
    longPressTimer_.cancel();
}

}  // namespace tb
