/*
 * Lays the about pane out as a centred column (icon, name, a rounded version-and-build box, link
 * buttons and a notice) and plays a one-time entrance. The constructor starts the content at
 * kAboutContentIn's opening opacity and the icon at kAboutIconSettle's opening scale. On the first
 * show, a clock and a 16 ms frame timer start, and stepEntrance samples both animations at the
 * elapsed time until the later one ends. The opacity effect is then removed. Palette changes
 * repaint the version box.
 */
#include "ui/settings/AboutSettingsPane.h"

#include "base/Text.h"
#include "settings/SettingsAnimations.h"
#include "ui/settings/SettingsForm.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tb {

using namespace settings_form;

// The application icon, drawn at a scale (the entrance lets it settle from smaller).
class IconView : public QWidget {
public:
    explicit IconView(QIcon icon) : icon_(std::move(icon)) { setFixedSize(128, 128); }
    void setScale(double scale) {
        scale_ = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Translating to the centre, scaling, then translating back scales about the middle, not
        // the top-left corner: at scale 0.5 the 128-pixel icon is drawn 64 pixels wide, from 32,32
        // to 96,96.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale_, scale_);
        painter.translate(-width() / 2.0, -height() / 2.0);
        icon_.paint(&painter, rect());
    }

private:
    QIcon icon_;
    double scale_ = 1;
};

namespace {

// The rounded box behind the version and build.
class VersionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(groupBackground(palette()));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The fixed 144-pixel width makes the buttons the same size. With autoDefault off, focusing one in
// a dialog does not make it the button Return presses.
QPushButton* aboutButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFont(pixelFont(12, QFont::Medium));
    button->setFixedWidth(144);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

AboutSettingsPane::AboutSettingsPane(AboutInfo info, QIcon icon, std::function<void(const QString&)> openUrl,
                                     std::function<void()> showAcknowledgements, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 0, 40, 20);  // the content sits a little above the middle
    outer->addStretch(1);
    content_ = new QWidget;
    outer->addWidget(content_, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    icon_ = new IconView(std::move(icon));
    column->addWidget(icon_, 0, Qt::AlignHCenter);

    auto* identity = new QVBoxLayout;
    identity->setSpacing(16);
    auto* name = new QLabel(info.name);
    name->setFont(pixelFont(28, QFont::Bold));
    name->setAlignment(Qt::AlignHCenter);
    identity->addWidget(name, 0, Qt::AlignHCenter);
    versionBox_ = new VersionBox;
    versionBox_->setFixedSize(200, 60);
    auto* versionColumn = new QVBoxLayout(versionBox_);
    versionColumn->setContentsMargins(0, 12, 0, 8);
    versionColumn->setSpacing(4);
    auto* version = new QLabel(info.versionText());
    version->setFont(pixelFont(13, QFont::Medium));
    version->setAlignment(Qt::AlignHCenter);
    auto* build = new ToneLabel(info.buildText(), ToneLabel::Tone::secondary);
    build->setFont(pixelFont(11));
    build->setAlignment(Qt::AlignHCenter);
    versionColumn->addWidget(version);
    versionColumn->addWidget(build);
    versionColumn->addStretch(1);
    identity->addWidget(versionBox_, 0, Qt::AlignHCenter);
    column->addLayout(identity);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    // The website button exists only when the info carries a URL. The URL is copied into the
    // lambda because info is a by-value parameter that ends with the constructor.
    if (info.websiteUrl) {
        auto* website = aboutButton(uiText("Visit Website"));
        const QString url = *info.websiteUrl;
        QObject::connect(website, &QPushButton::clicked, this, [openUrl, url] { openUrl(url); });
        buttons->addWidget(website);
    }
    auto* acknowledgements = aboutButton(uiText("Acknowledgements"));
    QObject::connect(acknowledgements, &QPushButton::clicked, this, [showAcknowledgements] { showAcknowledgements(); });
    buttons->addWidget(acknowledgements);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* notice = new ToneLabel(AboutInfo::notice(), ToneLabel::Tone::tertiary);
    notice->setFont(pixelFont(10));
    notice->setAlignment(Qt::AlignHCenter);
    notice->setWordWrap(true);
    notice->setMinimumWidth(360);
    notice->setMaximumWidth(400);
    column->addWidget(notice, 0, Qt::AlignHCenter);

    // The effect starts at the animation's opening opacity, so the first painted frame already
    // matches the entrance.
    contentOpacity_ = new QGraphicsOpacityEffect(content_);
    contentOpacity_->setOpacity(SettingsAnimations::kAboutContentIn.from);
    content_->setGraphicsEffect(contentOpacity_);
    icon_->setScale(SettingsAnimations::kAboutIconSettle.from);
    entranceFrames_.setInterval(16);
    entranceFrames_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&entranceFrames_, &QTimer::timeout, this, [this] { stepEntrance(); });
}

void AboutSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // entrancePlayed_ limits the entrance to the first show; later shows find the content already
    // at its final state.
    if (!entrancePlayed_) {
        entrancePlayed_ = true;
        entranceClock_.start();
        entranceFrames_.start();
    }
}

void AboutSettingsPane::stepEntrance() {
    // Time is read from the clock rather than counted in ticks, so a late or dropped frame still
    // lands at the right point.
    const Duration elapsed = std::chrono::nanoseconds(entranceClock_.nsecsElapsed());
    contentOpacity_->setOpacity(SettingsAnimations::kAboutContentIn.valueAt(elapsed));
    icon_->setScale(SettingsAnimations::kAboutIconSettle.valueAt(elapsed));
    // The entrance ends with the later of the two animations. Both endTime results are
    // dereferenced, so each animation must have an end.
    const Duration end = std::max(*SettingsAnimations::kAboutContentIn.endTime(),
                                  *SettingsAnimations::kAboutIconSettle.endTime());
    if (elapsed >= end) {
        entranceFrames_.stop();
        // Without the effect the content draws straight to the window again.
        content_->setGraphicsEffect(nullptr);
        // Replacing a widget's graphics effect deletes the old one, so the pointer is cleared
        // rather than left dangling.
        contentOpacity_ = nullptr;
    }
}

void AboutSettingsPane::recolour() { versionBox_->update(); }

void AboutSettingsPane::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        recolour();
    }
    QWidget::changeEvent(event);
}

}  // namespace tb
