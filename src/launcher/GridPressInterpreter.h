#pragma once

#include "base/Geometry.h"
#include "base/Lifetime.h"
#include "base/PendingWork.h"

#include <optional>

namespace tb {

// What a press on a grid leads to.
class GridPressDelegate {
public:
    virtual ~GridPressDelegate() = default;
    virtual void gridItemClicked(int index) = 0;
    virtual void gridLongPressRecognized() = 0;
    virtual void gridEmptyAreaDragBegan() = 0;
    virtual void gridEmptyAreaDragChanged(double travel) = 0;
    virtual void gridEmptyAreaDragEnded(double travel) = 0;
    virtual void gridEmptyAreaClicked() = 0;
};

// Turns the pointer presses on one grid into clicks, long presses and empty-area drags: an item
// pressed and released on the same item is a click unless a long press (1.5 s within 2 points)
// or an item drag took the press; a press on empty space drags the page horizontally and is a
// click when it travelled less than 5 points. Owns only the press in progress.
class GridPressInterpreter {
public:
    static constexpr Duration kLongPressDuration = seconds(1.5);
    static constexpr double kLongPressSlop = 2;
    static constexpr double kClickTravel = 5;

    GridPressInterpreter(GridPressDelegate& delegate, Queue& mainQueue);

    // `item` is the item under the point, if any.
    void mouseDown(Point location, std::optional<int> item);
    void mouseDragged(Point location);
    void mouseUp(Point location, std::optional<int> item);
    // The platform started an item drag from this press.
    void dragSessionStarted() { isDragSessionActive_ = true; }
    void resetPressState();

    [[nodiscard]] bool isDragSessionActive() const { return isDragSessionActive_; }
    [[nodiscard]] bool isEmptyAreaDragging() const { return isEmptyAreaDragging_; }

private:
    void longPressFired();

    GridPressDelegate& delegate_;
    Queue& main_;
    std::optional<int> mouseDownItem_;
    std::optional<Point> mouseDownLocation_;
    bool isDragSessionActive_ = false;
    bool isLongPressTriggered_ = false;
    bool isEmptyAreaDragging_ = false;
    bool pressBeganOnEmptySpace_ = false;
    std::optional<Point> emptyAreaDragStart_;
    double emptyAreaDragDelta_ = 0;
    PendingWork longPressTimer_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
