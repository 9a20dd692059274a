/*
 * Shared building blocks for the settings panes: colours, fonts and a few widgets that paint
 * themselves. Colours are chosen from the widget's current palette each time it paints, so the
 * custom paint code follows a switch between light and dark palettes without cached state.
 * FormGroup keeps rows and separators in two parallel vectors, with one fewer separator than rows,
 * and paints the separators itself over their frames' geometry. makePage wraps a pane in a scroll
 * area and returns the column the pane fills with headers and groups.
 */
#include "ui/settings/SettingsForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyleOptionSlider>

namespace tb::settings_form {

// Lightness runs 0 to 255, so a window colour at or above the midpoint counts as light.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor groupBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(0x26, 0x27, 0x2F) : QColor(0xF7, 0xF7, 0xF7);
}

namespace {
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
}  // namespace

// The text tones are the window text colour faded: 60% opaque for secondary, 35% for tertiary;
// separators use 12% on dark and 10% on light.
QColor secondaryText(const QPalette& palette) { return withAlpha(palette.color(QPalette::WindowText), 0.6); }
QColor tertiaryText(const QPalette& palette) { return withAlpha(palette.color(QPalette::WindowText), 0.35); }
QColor separator(const QPalette& palette) { return withAlpha(palette.color(QPalette::WindowText), isDark(palette) ? 0.12 : 0.1); }
QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x1E, 0x1F, 0x24);
    const QColor base(0x2A, 0x2B, 0x33);
    const QColor text(0xEC, 0xEC, 0xEF);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x33, 0x34, 0x3D));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x8B, 0xF7));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5A, 0xA0, 0xFF));
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8B, 0x93));
    p.setColor(QPalette::Light, QColor(0x45, 0x46, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x3A, 0x3B, 0x44));
    p.setColor(QPalette::Mid, QColor(0x2C, 0x2D, 0x34));
    p.setColor(QPalette::Dark, QColor(0x16, 0x17, 0x1B));
    p.setColor(QPalette::Shadow, Qt::black);
    // Only these three text roles get a separate disabled colour; every other role shows the same
    // colour when disabled.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(0x70, 0x71, 0x78));
    }
    return p;
}

QFont pixelFont(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel* makeHeader(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(pixelFont(13, QFont::DemiBold));
    return label;
}

ToneLabel::ToneLabel(const QString& text, Tone tone, QWidget* parent) : QLabel(text, parent), tone_(tone) {
    setTextFormat(Qt::PlainText);
}

// Replaces QLabel's own painting, so only the plain text is drawn, with a pen taken from the
// palette on each paint; without word wrap the text is cut to the contents width with a trailing
// ellipsis.
void ToneLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(tone_ == Tone::secondary ? secondaryText(palette()) : tertiaryText(palette()));
    const QRect area = contentsRect();
    if (wordWrap()) {
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    } else {
        painter.drawText(area, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
}

QLabel* makeRowTitle(const QString& text) {
    auto* label = new ToneLabel(text, ToneLabel::Tone::secondary);
    label->setFont(pixelFont(12));
    // An Ignored horizontal policy lets the title shrink below its text width, down to 60 px,
    // instead of pushing the control out; ToneLabel then elides it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(60);
    return label;
}

// --- FormGroup ---------------------------------------------------------------------------------

FormGroup::FormGroup(QWidget* parent) : QFrame(parent), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // A Fixed vertical policy keeps the group at its size hint, so it never grows taller than its
    // rows need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget* FormGroup::addRow(const QString& title, QWidget* control) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // The title takes stretch 1 and the control 0, so all spare width goes to the title and the
    // control stays flush right.
    line->addWidget(makeRowTitle(title), 1);
    line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    return addCustomRow(content);
}

QWidget* FormGroup::addCustomRow(QWidget* content) {
    // A separator frame goes before every row but the first, keeping separators_.size() one less
    // than rowWidgets_.size().
    if (!rowWidgets_.empty()) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        // The frame paints nothing itself; it only reserves a 1 px slot whose geometry
        // FormGroup::paintEvent fills.
        line->setAutoFillBackground(false);
        separators_.push_back(line);
        rows_->addWidget(line);
    }
    auto* wrapper = new QWidget;
    wrapper->setMinimumHeight(44);
    auto* inner = new QVBoxLayout(wrapper);
    inner->setContentsMargins(16, 12, 16, 12);
    inner->addWidget(content);
    rowWidgets_.push_back(wrapper);
    rows_->addWidget(wrapper);
    // The wrapper, not the content, is the row handle setRowVisible expects, since it is what sits
    // in rows_ between the separators.
    return wrapper;
}

void FormGroup::setRowVisible(QWidget* row, bool visible) {
    row->setVisible(visible);
    updateSeparators();
}

void FormGroup::updateSeparators() {
    // A separator shows between two visible rows only.
    bool visibleBefore = false;
    for (std::size_t i = 0; i < rowWidgets_.size(); ++i) {
        // isHidden reads the explicit hide flag, so this works even before the group is shown,
        // when isVisible would be false for every row.
        const bool visible = !rowWidgets_[i]->isHidden();
        if (i > 0) {
            // Example: row A shown, B hidden, C shown. At B the separator above it hides; at C
            // visibleBefore is already true from A, so the separator above C shows and exactly one
            // line parts A and C.
            separators_[i - 1]->setVisible(visible && visibleBefore);
        }
        visibleBefore = visibleBefore || visible;
    }
}

void FormGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(groupBackground(palette()));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setBrush(separator(palette()));
    for (QFrame* line : separators_) {
        if (!line->isHidden()) {
            // The 16 px inset on each side lines the separators up with the rows' 16 px side
            // margins.
            painter.drawRect(QRectF(line->geometry()).adjusted(16, 0, -16, 0));
        }
    }
}

void FormGroup::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // Colours are read from the palette at paint time, so a palette change only needs a
        // repaint.
        update();
    }
    QFrame::changeEvent(event);
}

// --- ToggleSwitch ------------------------------------------------------------------------------

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed at the 34 × 20 size hint; tab-only focus means a click toggles the switch
    // without taking focus.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    // At 34 × 20 the track is 32 × 18 with radius 9; the knob is 14 across, 2 px inside either
    // end, at x 3 unchecked or 17 checked.
    QColor fill = isChecked() ? accent(palette()) : (isDark(palette()) ? QColor(0x48, 0x49, 0x52) : QColor(0xD9, 0xD9, 0xDE));
    if (!isEnabled()) {
        fill.setAlphaF(0.5f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    // A faint dark ellipse 0.6 px lower is drawn first and the white knob over it, leaving a thin
    // shadow at the knob's lower edge.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, track.top() + 2.6, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(accent(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}

// --- TickedSlider ------------------------------------------------------------------------------

TickedSlider::TickedSlider(int tickCount, QWidget* parent) : QSlider(Qt::Horizontal, parent), tickCount_(tickCount) {
    setMinimumHeight(26);
}

void TickedSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // With fewer than two ticks there is no span to spread them over, and the divisor tickCount_ -
    // 1 below would be zero.
    if (tickCount_ < 2) {
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Ticks run between the handle's centre at the two ends of its travel.
    const double left = handle.width() / 2.0;
    const double right = width() - handle.width() / 2.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tertiaryText(palette()), 1));
    const double y = height() - 4;
    for (int i = 0; i < tickCount_; ++i) {
        // Example: width 200 and a 20 px handle give left 10 and right 190; five ticks land at 10,
        // 55, 100, 145 and 190, each 3 px tall and ending 4 px above the bottom.
        const double x = left + (right - left) * i / (tickCount_ - 1);
        painter.drawLine(QPointF(x, y - 3), QPointF(x, y));
    }
}

// --- page --------------------------------------------------------------------------------------

QVBoxLayout* makePage(QWidget* pane) {
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable makes the content track the viewport width, and with the horizontal bar off
    // the page only ever scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content fills its background, so the pane's own background
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    return column;
}

}  // namespace tb::settings_form
