#pragma once

#include "config/HotCornerOptions.h"

#include <QWidget>

#include <functional>

namespace tb {

// A small picture of a screen with a triangle in each corner; a click on a corner toggles it.
// Where everything goes is HotCornerSelectorGeometry's; this draws and forwards clicks.
class HotCornerSelector : public QWidget {
public:
    explicit HotCornerSelector(QWidget* parent = nullptr);

    void setSelectedCorners(HotCornerOptions corners);
    [[nodiscard]] HotCornerOptions selectedCorners() const { return corners_; }
    // A corner was clicked.
    std::function<void(HotCornerOptions::Corner)> onCornerClicked;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    HotCornerOptions corners_;
};

}  // namespace tb
