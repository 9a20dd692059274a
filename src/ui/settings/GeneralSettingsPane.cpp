/*
 * Builds the general settings page from three form groups and keeps it in step with the
 * GeneralPaneModel it owns. Control signals flow one way, into the model's setters. The model's
 * changed signal comes back through refresh, which copies the model's shown state into every
 * control with signals blocked, so drawing a value is not taken as a new choice. The touchpad and
 * hot-corner permission rows are shown or hidden from that same state. Showing and hiding the pane
 * are reported to the model.
 */
#include "ui/settings/GeneralSettingsPane.h"

#include "base/Text.h"
#include "settings/GeneralPaneModel.h"
#include "ui/settings/HotCornerSelector.h"
#include "ui/settings/SettingsForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

namespace tb {

using namespace settings_form;

namespace {

// The orange dot beside "Not Granted".
class StatusDot : public QWidget {
public:
    StatusDot() { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0x95, 0x00));
        painter.drawEllipse(QRectF(rect()));
    }
};

// A permission row: its title and "Not Granted" on the first line, what to do on the next.
QWidget* permissionRow(const QString& title, const QString& whatToDo) {
    // The row always reads "Not Granted". Whether it appears at all is decided in refresh through
    // setRowVisible, so its status text never changes.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(makeRowTitle(title), 1);
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    status->addWidget(new StatusDot, 0, Qt::AlignVCenter);
    auto* label = new ToneLabel(uiText("Not Granted"), ToneLabel::Tone::secondary);
    label->setFont(pixelFont(12));
    status->addWidget(label);
    line->addLayout(status);
    column->addLayout(line);
    auto* explanation = new ToneLabel(whatToDo, ToneLabel::Tone::tertiary);
    explanation->setFont(pixelFont(11));
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    return content;
}

}  // namespace

GeneralSettingsPane::GeneralSettingsPane(std::unique_ptr<GeneralPaneModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    QVBoxLayout* page = makePage(this);

    page->addWidget(makeHeader(uiText("General")));
    auto* general = new FormGroup;
    launchAtLogin_ = new ToggleSwitch;
    launchAtLogin_->setAccessibleName(uiText("Launch at Login"));
    general->addRow(uiText("Launch at Login"), launchAtLogin_);
    fullScreen_ = new ToggleSwitch;
    fullScreen_->setAccessibleName(uiText("Launch in Full-screen Mode"));
    general->addRow(uiText("Launch in Full-screen Mode"), fullScreen_);
    auto* thresholdControl = new QWidget;
    auto* thresholdLine = new QHBoxLayout(thresholdControl);
    thresholdLine->setContentsMargins(0, 0, 0, 0);
    thresholdLine->setSpacing(8);
    // The slider's range is the model's limits cast to int, which truncates any fraction. refresh
    // rounds the model's value to fit this integer scale.
    threshold_ = new TickedSlider(GeneralPaneModel::kThresholdTickCount);
    threshold_->setRange(static_cast<int>(GeneralPaneModel::kThresholdMinimum),
                         static_cast<int>(GeneralPaneModel::kThresholdMaximum));
    threshold_->setFixedWidth(150);
    // With tracking on, valueChanged fires while dragging, so the model sees each position and not
    // only the release.
    threshold_->setTracking(true);
    threshold_->setAccessibleName(uiText("Page Swipe Distance Threshold"));
    thresholdValue_ = new QLabel;
    // The desktop's sans fonts draw digits of one width, so the label does not jitter.
    thresholdValue_->setFont(pixelFont(11, QFont::Medium));
    thresholdValue_->setFixedWidth(48);
    thresholdValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    thresholdLine->addWidget(threshold_);
    thresholdLine->addWidget(thresholdValue_);
    general->addRow(uiText("Page Swipe Distance Threshold"), thresholdControl);
    // Updates come from the distribution's package manager on Linux: no "Check for Updates".
    page->addWidget(general);
    page->addSpacing(8);

    page->addWidget(makeHeader(uiText("Pinch to show/hide")));
    pinchGroup_ = new FormGroup;
    pinch_ = new QComboBox;
    pinch_->setFont(pixelFont(12));
    // Each option's fingers value is stored as the item's data. The model receives only the index,
    // so item order must match pinchOptions.
    for (const auto& option : GeneralPaneModel::pinchOptions()) {
        pinch_->addItem(uiText(option.title), option.fingers);
    }
    pinchGroup_->addRow(uiText("Pinch Gesture"), pinch_);
    touchpadRow_ = pinchGroup_->addCustomRow(permissionRow(
        uiText("Touchpad access"),
        uiText("The pinch reads the touchpad in /dev/input. Join the “input” group (sudo usermod -aG input "
               "$USER), then log out and in again: the change shows only after the next login.")));
    page->addWidget(pinchGroup_);
    page->addSpacing(8);

    page->addWidget(makeHeader(uiText("Hot Corner")));
    hotCornerGroup_ = new FormGroup;
    corners_ = new HotCornerSelector;
    hotCornerGroup_->addRow(uiText("Screen Corners"), corners_);
    hotCornerRow_ = hotCornerGroup_->addCustomRow(permissionRow(
        uiText("Hot corners"),
        uiText("Hot corners watch the pointer through the X input extension (XInput 2), which this display "
               "server does not offer. Use an X11 session whose server has it.")));
    page->addWidget(hotCornerGroup_);
    page->addStretch(1);

    QObject::connect(launchAtLogin_, &QAbstractButton::toggled, this, [this](bool on) { model_->setLaunchAtLogin(on); });
    QObject::connect(fullScreen_, &QAbstractButton::toggled, this, [this](bool on) { model_->setFullScreen(on); });
    QObject::connect(threshold_, &QSlider::valueChanged, this, [this](int value) { model_->setThreshold(value); });
    // Qt reports -1 when nothing is selected; that is passed on as nullopt rather than as a
    // negative index.
    QObject::connect(pinch_, &QComboBox::currentIndexChanged, this, [this](int index) {
        model_->choosePinchOption(index < 0 ? std::nullopt : std::optional<int>(index));
    });
    // A click only asks the model to toggle. The selector's drawn selection changes when refresh
    // passes the new corners back.
    corners_->onCornerClicked = [this](HotCornerOptions::Corner corner) { model_->toggleCorner(corner); };

    changes_ = model_->changed.connect([this] { refresh(); });
    refresh();
}

// Defined here, where GeneralPaneModel is complete, because the unique_ptr must see the full type
// to delete it.
GeneralSettingsPane::~GeneralSettingsPane() = default;

void GeneralSettingsPane::refresh() {
    const GeneralPaneModel::Shown& shown = model_->shown();
    {
        // The blockers keep toggled, valueChanged and currentIndexChanged from firing while values
        // are set, so refresh never calls back into the model. They lift at the end of this block.
        const QSignalBlocker blockLogin(launchAtLogin_);
        const QSignalBlocker blockFullScreen(fullScreen_);
        const QSignalBlocker blockThreshold(threshold_);
        const QSignalBlocker blockPinch(pinch_);
        launchAtLogin_->setChecked(shown.launchAtLogin);
        fullScreen_->setChecked(shown.fullScreen);
        // The value is rounded to the nearest slider position: 37.6 becomes 38.
        threshold_->setValue(static_cast<int>(std::lround(shown.threshold)));
        pinch_->setCurrentIndex(shown.pinchOptionIndex.value_or(-1));
    }
    launchAtLogin_->update();
    fullScreen_->update();
    thresholdValue_->setText(shown.thresholdLabel);
    corners_->setSelectedCorners(shown.corners);
    pinchGroup_->setRowVisible(touchpadRow_, shown.touchpadRowShown);
    hotCornerGroup_->setRowVisible(hotCornerRow_, shown.hotCornerRowShown);
}

void GeneralSettingsPane::showEvent(QShowEvent* event) {
    model_->paneAppeared();
    QWidget::showEvent(event);
}

void GeneralSettingsPane::hideEvent(QHideEvent* event) {
    model_->paneDisappeared();
    QWidget::hideEvent(event);
}

}  // namespace tb
