/*
 * Draws a framed picture of a screen with a triangle in each corner, and turns left clicks on a
 * corner into calls to onCornerClicked. Sizes and shapes come from a HotCornerSelectorGeometry
 * built from the widget's current size for every paint and every click, so drawing and hit-testing
 * share one layout. The selection is only what setSelectedCorners last received; a click does not
 * change it.
 */
#include "ui/settings/HotCornerSelector.h"

#include "base/Text.h"
#include "settings/HotCornerSelectorGeometry.h"
#include "ui/settings/SettingsForm.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tb {
namespace {

QPointF toQt(Point p) { return {p.x, p.y}; }
QRectF toQt(const Rect& r) { return {r.minX(), r.minY(), r.size.width, r.size.height}; }

HotCornerSelectorGeometry geometryOf(const QWidget& widget) {
    return HotCornerSelectorGeometry(Rect::make(0, 0, widget.width(), widget.height()));
}

QColor alpha(QColor colour, double a) {
    colour.setAlphaF(static_cast<float>(a));
    return colour;
}

}  // namespace

HotCornerSelector::HotCornerSelector(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hotCornerSelector"));
    setToolTip(uiText("Hot Corner"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed to the geometry's intrinsic size (truncated to whole pixels), so the
    // geometry is always built for the same rectangle.
    setFixedSize(sizeHint());
}

QSize HotCornerSelector::sizeHint() const {
    return {static_cast<int>(HotCornerSelectorGeometry::kIntrinsicSize.width),
            static_cast<int>(HotCornerSelectorGeometry::kIntrinsicSize.height)};
}

void HotCornerSelector::setSelectedCorners(HotCornerOptions corners) {
    if (!(corners == corners_)) {
        corners_ = corners;
        update();
    }
}

void HotCornerSelector::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored. A press outside every corner, or with no callback set, calls
    // nothing.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const auto corner = geometryOf(*this).cornerAt({event->position().x(), event->position().y()});
    if (corner && onCornerClicked) {
        onCornerClicked(*corner);
    }
}

void HotCornerSelector::paintEvent(QPaintEvent*) {
    const HotCornerSelectorGeometry geometry = geometryOf(*this);
    const QPalette& pal = palette();
    const bool dark = settings_form::isDark(pal);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The frame.
    const QRectF frame = toQt(geometry.frame());
    // The frame border is the window-text colour at alpha 0.7 × 0.25 = 0.175, one pixel wide.
    painter.setPen(QPen(alpha(pal.color(QPalette::WindowText), 0.7 * 0.25), 1));
    painter.setBrush(dark ? QColor(0x32, 0x33, 0x3B) : QColor(Qt::white));
    // The half-pixel inset centres the 1-pixel line on whole pixels, so it draws crisp and stays
    // inside the widget.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), HotCornerSelectorGeometry::kFrameRadius,
                            HotCornerSelectorGeometry::kFrameRadius);

    // The screen: a blue-to-green picture with two soft highlights.
    const QRectF screen = toQt(geometry.screen());
    QPainterPath screenPath;
    screenPath.addRoundedRect(screen, HotCornerSelectorGeometry::kScreenRadius, HotCornerSelectorGeometry::kScreenRadius);
    // save and restore confine the clip to the gradient and highlights. The outline drawn after
    // restore is unclipped, so its whole stroke shows.
    painter.save();
    painter.setClipPath(screenPath);
    QLinearGradient gradient(screen.topLeft(), screen.bottomLeft());
    gradient.setColorAt(0, alpha(QColor(0x0A, 0x84, 0xFF), 0.85));
    gradient.setColorAt(0.5, alpha(QColor(0x30, 0xB0, 0xC7), 0.55));
    gradient.setColorAt(1, alpha(QColor(0x34, 0xC7, 0x59), 0.45));
    painter.fillRect(screen, gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 71));
    for (const Rect& highlight : geometry.highlights()) {
        painter.drawEllipse(toQt(highlight));
    }
    painter.restore();
    painter.setPen(QPen(alpha(pal.color(QPalette::WindowText), 0.2), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(screenPath);

    // The corners.
    const QColor accent = settings_form::accent(pal);
    // Every triangle is drawn in this first pass, so the check marks from the second pass sit on
    // top of all of them.
    for (const auto corner : HotCornerSelectorGeometry::kCorners) {
        const bool selected = corners_.contains(corner);
        const auto points = geometry.triangle(corner);
        QPainterPath triangle;
        triangle.moveTo(toQt(points[0]));
        triangle.lineTo(toQt(points[1]));
        triangle.lineTo(toQt(points[2]));
        triangle.closeSubpath();
        painter.setBrush(selected ? accent : pal.color(QPalette::Window));
        painter.setPen(QPen(selected ? QColor(Qt::white) : settings_form::tertiaryText(pal), 1.5, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(triangle);
    }
    for (const auto corner : HotCornerSelectorGeometry::kCorners) {
        if (!corners_.contains(corner)) {
            continue;
        }
        // The mark is an open three-point line with no closeSubpath, stroked white without fill.
        const auto mark = geometry.checkMark(corner);
        QPainterPath path;
        path.moveTo(toQt(mark[0]));
        path.lineTo(toQt(mark[1]));
        path.lineTo(toQt(mark[2]));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
}

}  // namespace tb
