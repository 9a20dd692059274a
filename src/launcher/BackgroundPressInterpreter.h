#pragma once

#include "base/Geometry.h"

#include <optional>

namespace tb {

// What presses on the launcher's own background lead to.
class BackgroundPressDelegate {
public:
    virtual ~BackgroundPressDelegate() = default;
    virtual void backgroundDragBegan() = 0;
    virtual void backgroundDragChanged(double travel) = 0;
    virtual void backgroundDragEnded(double travel) = 0;
    virtual void backgroundClicked() = 0;
    // A press that a control or the grid under the point takes instead.
    virtual void backgroundPressPassedOn(Point location) = 0;
};

// Presses on the launcher's root view: one that begins on the background itself drags the page
// horizontally, ends as a drag, and is also a click when it travelled less than 5 points; one
// that begins on a control is passed on. Owns only the press in progress.
class BackgroundPressInterpreter {
public:
    static constexpr double kClickTravel = 5;

    explicit BackgroundPressInterpreter(BackgroundPressDelegate& delegate) : delegate_(delegate) {}

    // `onControl`: the point lies on a control or a grid rather than on the background.
    void mouseDown(Point location, bool onControl);
    void mouseDragged(Point location);
    void mouseUp(Point location);

    [[nodiscard]] bool isTrackingPress() const { return shouldHandleDrag_; }

private:
    BackgroundPressDelegate& delegate_;
    bool isDragging_ = false;
    bool shouldHandleDrag_ = false;
    std::optional<Point> dragStart_;
    double delta_ = 0;
};

}  // namespace tb
