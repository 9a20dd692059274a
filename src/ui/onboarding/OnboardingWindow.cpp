/*
 * Draws the introduction window and runs its animations for a model that steps through the
 * introduction. Impl owns the widget, its button, a frame timer and the model; the model drives
 * the window through showStep, fadeOut and close. Each step's elements are rendered once into
 * images whose places come from OnboardingLayout::stack. Each paint then composes a cached
 * background (the blurred desktop picture cropped to the window, under a frosted layer), those
 * images at their entrance opacity and offset, a live badge, and page dots blending between
 * colours. A 16 ms timer repaints until no fade, dot change or entrance is running. Palette
 * changes, moves and pixel-ratio changes mark the cached images stale, and the next paint rebuilds
 * them.
 */
#include "ui/onboarding/OnboardingWindow.h"

#include "base/Clock.h"
#include "base/Scheduler.h"
#include "base/Text.h"
#include "settings/OnboardingLayout.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace tb {

namespace {

using L = OnboardingLayout;

// Layout rectangles carry a minimum corner and a size, which map directly onto QRectF's x, y,
// width and height.
QRectF toQt(const Rect& rect) {
    return {rect.minX(), rect.minY(), rect.size.width, rect.size.height};
}

// Blends linearly per channel, alpha included. The fraction is clamped, so an easing value that
// overshoots still gives a valid colour; for example, 0.5 between alpha 0 and alpha 1 gives alpha
// 0.5.
QColor mix(const QColor& from, const QColor& to, double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0);
    const auto channel = [f](double a, double b) { return a + (b - a) * f; };
    return QColor::fromRgbF(
        static_cast<float>(channel(from.redF(), to.redF())), static_cast<float>(channel(from.greenF(), to.greenF())),
        static_cast<float>(channel(from.blueF(), to.blueF())), static_cast<float>(channel(from.alphaF(), to.alphaF())));
}

// The colours of the window's own drawing, for the dark or the light appearance.
struct Colours {
    QColor base;       // under everything, where no picture shows
    QColor layer;      // the frosted layer over the desktop picture
    QColor text;       // titles
    QColor secondary;  // subtitles and descriptions
    // The colour of dots the step does not mark as accent.
    QColor dimmedDot;

    // The dark dimmed dot is white at L::kDimmedDotOpacity; the light one is a fixed colour.
    static Colours forAppearance(bool dark) {
        if (dark) {
            return {QColor(28, 28, 32), QColor(22, 22, 26, 168), QColor(255, 255, 255, 240), QColor(235, 235, 245, 160),
                    QColor(255, 255, 255, static_cast<int>(255 * L::kDimmedDotOpacity))};
        }
        return {QColor(228, 228, 234), QColor(246, 246, 248, 178), QColor(0, 0, 0, 224), QColor(60, 60, 67, 168),
                QColor(60, 60, 67, 66)};
    }
};

// Starts from the application font and rounds the pixel size to a whole pixel, so 13.6 becomes 14.
QFont fontOfSize(double pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

// Colour emoji come from the emoji font by name: left to fallback, a plain font with a
// monochrome glyph of the same character (the high voltage sign) would win.
QFont emojiFont() {
    QFont font = fontOfSize(L::kFeatureEmojiSize);
    // The application family comes second, so characters the emoji font lacks still have a font.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), QGuiApplication::font().family()});
    return font;
}

// Text wrapped at word boundaries to a width, at most `maxLines` lines (0: any number).
class WrappedText {
public:
    // Newlines become line separators, so they break lines within one paragraph. Each line is set
    // to `width` and stacked from y = 0, and height_ accumulates the line heights. No line is
    // created past maxLines, so longer text is cut there.
    WrappedText(QString text, const QFont& font, double width, int maxLines, Qt::Alignment alignment)
        : layout_(text.replace(QLatin1Char('\n'), QChar::LineSeparator), font) {
        QTextOption option(alignment);
        // Breaking anywhere as a last resort keeps a single word wider than `width` from
        // overflowing the image.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        int lines = 0;
        while (maxLines <= 0 || lines < maxLines) {
            QTextLine line = layout_.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
            naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
            ++lines;
        }
        layout_.endLayout();
    }

    // Both are rounded up to whole pixels, so images sized from them hold the last partial pixel
    // row.
    [[nodiscard]] double height() const { return std::ceil(height_); }
    [[nodiscard]] double naturalWidth() const { return std::ceil(naturalWidth_); }

    // QTextLayout draws with the painter's pen, which is why the colour is set as the pen.
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& colour) const {
        painter.setPen(colour);
        layout_.draw(&painter, topLeft);
    }

private:
    QTextLayout layout_;
    double height_ = 0;
    double naturalWidth_ = 0;
};

// A view drawn once per step (and again when the palette or the pixel ratio changes), so a
// frame only composes pictures.
struct Piece {
    QImage image;
    Size size;
};

// The pixel size is the logical size times the ratio, rounded up and at least 1×1, so an empty
// text still gives a valid image; for example, 300×20.5 at ratio 2 gives 600×41. The image is
// cleared to transparent so only drawn pixels cover the background.
QImage transparentImage(const QSizeF& size, double ratio) {
    QImage image(QSize(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * ratio)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// When everything a step brings in has come to rest, from the start of the step.
Duration stepEndTime(const OnboardingStep& step) {
    // Takes the latest end among every entrance's opacity and offset, the content opacity, and the
    // badge animations when the step has a badge. animating() compares the time since the step
    // began against this.
    Duration end{};
    for (const auto& entrance : step.entrances) {
        end = std::max({end, *entrance.opacity.endTime(), *entrance.offsetY.endTime()});
    }
    if (step.contentOpacity) {
        end = std::max(end, *step.contentOpacity->endTime());
    }
    if (std::find(step.elements.begin(), step.elements.end(), OnboardingElement::badge) != step.elements.end()) {
        end = std::max(
            {end, *SettingsAnimations::kBadgeCircleGrow.endTime(), *SettingsAnimations::kBadgeCheckMarkIn.endTime()});
    }
    return end;
}

}  // namespace

// --- the widget --------------------------------------------------------------------------------------

class OnboardingSurface final : public QWidget {
public:
    // Impl owns this widget and outlives it, so the reference stays valid for the widget's whole
    // life.
    explicit OnboardingSurface(OnboardingWindow::Impl& impl) : impl_(impl) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    OnboardingWindow::Impl& impl_;
};

struct OnboardingWindow::Impl {
    Impl(OnboardingWindow& owner, Scheduler& scheduler, ConfigurationManager& settings, Hooks givenHooks);

    // Time since showStep last began a step; all entrance and badge animations are evaluated at
    // this value.
    [[nodiscard]] Duration sinceStep() const { return clock.mediaTime() - stepStart; }
    // The active palette's highlight colour gives the button, the accent dots and the badge; a
    // palette change therefore recolours all three.
    [[nodiscard]] QColor accent() const { return widget->palette().color(QPalette::Active, QPalette::Highlight); }
    [[nodiscard]] std::array<QColor, 3> dotTargets() const;
    [[nodiscard]] std::array<QColor, 3> dotColoursNow() const;
    [[nodiscard]] double fadeValue() const;
    [[nodiscard]] bool animating() const;

    void followPalette();
    void styleButton();
    void buildPieces();
    void startFrames();
    void frame();
    void requestWallpaper(const QRect& screen);
    [[nodiscard]] QRectF pictureBehindWindow() const;

    void paint(QPainter& painter);
    void paintBackground(QPainter& painter) const;
    // The background drawn once into `background`, so a frame of an entrance only copies it.
    void prepareBackground();
    void paintBadge(QPainter& painter, const QRectF& box, double opacity) const;

    Clock& clock;
    Hooks hooks;
    std::unique_ptr<OnboardingSurface> widget;
    QPushButton* button = nullptr;
    QGraphicsOpacityEffect* buttonFade = nullptr;
    QTimer frameTimer;
    bool dark = false;
    Colours colours = Colours::forAppearance(false);

    // Empty until the model shows its first step; until then only the background is painted.
    std::optional<OnboardingStep> step;
    MediaTime stepStart{};
    // Indexed like step->elements, as are frames, so element i is drawn from pieces[i] in
    // frames[i].
    std::vector<Piece> pieces;
    std::vector<Rect> frames;
    bool piecesStale = true;
    // The device pixel ratio the pieces were drawn at; paint rebuilds them when the widget's ratio
    // differs.
    double piecesRatio = 0;

    // The dots blend from dotsFrom to dotsTo, starting at dotsStart; hasDots stays false until the
    // first step.
    std::array<QColor, 3> dotsFrom{};
    std::array<QColor, 3> dotsTo{};
    MediaTime dotsStart{};
    bool hasDots = false;

    // Set by fadeOut; while it is empty the window is at full opacity.
    std::optional<Animation> fade;
    MediaTime fadeStart{};
    // Tells a close() from the model apart from the user closing the window, so closeEvent reports
    // only the latter.
    bool closingOurselves = false;

    QImage wallpaper;
    QImage background;
    bool backgroundStale = true;
    QRect wallpaperScreen;
    // Counts wallpaper requests so that only the answer to the latest one is accepted.
    int wallpaperRequest = 0;

    // Last, so the model goes first and never calls into a half-destroyed window.
    OnboardingModel model;
};

// The showLauncher callback checks the hook when it is called, so an empty hook does nothing.
OnboardingWindow::Impl::Impl(OnboardingWindow& owner, Scheduler& scheduler, ConfigurationManager& settings,
                             Hooks givenHooks)
    : clock(scheduler.clock()),
      hooks(std::move(givenHooks)),
      widget(std::make_unique<OnboardingSurface>(*this)),
      model(owner, OnboardingModel::Environment{scheduler.main(), settings, [this] {
                                                    if (hooks.showLauncher) {
                                                        hooks.showLauncher();
                                                    }
                                                }}) {
    QWidget& w = *widget;
    // A title bar with a close button only: the window neither minimizes, maximizes nor resizes.
    w.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The layout's size is truncated to whole pixels.
    w.setFixedSize(static_cast<int>(L::kWindowSize.width), static_cast<int>(L::kWindowSize.height));
    w.setWindowTitle(OnboardingModel::kProductName);
    // paint covers every pixel with the opaque background image, so Qt does not need to clear the
    // widget first.
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    // The window takes keyboard focus, so Return and Enter reach keyPressEvent.
    w.setFocusPolicy(Qt::StrongFocus);
    w.setAccessibleName(uiText("Welcome to %1").arg(OnboardingModel::kProductName));

    // The widget is the button's Qt parent and deletes it.
    button = new QPushButton(&w);
    button->setGeometry(toQt(L::button(L::kWindowSize)).toRect());
    // Return reaches the button through the window, on every step, whatever has the focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, &w, [this] { model.continuePressed(); });

    // A 16 ms interval gives about 60 frames per second; the timer runs only while something
    // animates.
    frameTimer.setTimerType(Qt::PreciseTimer);
    frameTimer.setInterval(16);
    QObject::connect(&frameTimer, &QTimer::timeout, &w, [this] { frame(); });
    // Called once here so colours and the button style match the current palette from the start.
    // hasDots is still false at this point, so no dot animation starts.
    followPalette();
}

// Dots the step marks as accent take the accent colour and the rest are dimmed; before any step,
// all three are dimmed.
std::array<QColor, 3> OnboardingWindow::Impl::dotTargets() const {
    std::array<QColor, 3> targets{};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const bool isAccent = step && step->dots[i] == OnboardingDot::accent;
        targets[i] = isAccent ? accent() : colours.dimmedDot;
    }
    return targets;
}

// The blend fraction comes from kPageDotColours at the time since dotsStart, and the same fraction
// is applied to all three dots.
std::array<QColor, 3> OnboardingWindow::Impl::dotColoursNow() const {
    std::array<QColor, 3> now{};
    const double fraction = SettingsAnimations::kPageDotColours.valueAt(clock.mediaTime() - dotsStart);
    for (std::size_t i = 0; i < now.size(); ++i) {
        now[i] = mix(dotsFrom[i], dotsTo[i], fraction);
    }
    return now;
}

double OnboardingWindow::Impl::fadeValue() const {
    return fade ? fade->valueAt(clock.mediaTime() - fadeStart) : 1.0;
}

// Dark is decided from the lightness of the window colour. Pieces and background are marked stale
// because their colours are baked into the images.
void OnboardingWindow::Impl::followPalette() {
    dark = isDarkAppearance(widget->palette().color(QPalette::Window).lightnessF());
    colours = Colours::forAppearance(dark);
    styleButton();
    piecesStale = true;
    backgroundStale = true;
    if (hasDots) {
        // The dots take their new colours with the same rule, animated from where they are.
        dotsFrom = dotColoursNow();
        dotsTo = dotTargets();
        dotsStart = clock.mediaTime();
        startFrames();
    }
    widget->update();
}

// The sheet is rebuilt from the current accent each time. QString::arg fills the lowest free
// markers, so the three colours take %1 to %3 and the corner radius takes %4.
void OnboardingWindow::Impl::styleButton() {
    const QColor colour = accent();
    const QString sheet = QStringLiteral(
                              "QPushButton { background: %1; color: white; border: none; border-radius: %4px;"
                              " font-size: 14px; font-weight: 600; padding: 0 16px; }"
                              "QPushButton:hover { background: %2; }"
                              "QPushButton:pressed { background: %3; }")
                              .arg(colour.name(), colour.lighter(110).name(), colour.darker(115).name())
                              .arg(L::kButtonCornerRadius);
    button->setStyleSheet(sheet);
}

// Draws one piece per step element, in order, and passes their sizes to L::stack for the frames.
// piecesStale is cleared first; with no step, pieces and frames are left empty.
void OnboardingWindow::Impl::buildPieces() {
    pieces.clear();
    frames.clear();
    piecesStale = false;
    piecesRatio = widget->devicePixelRatioF();
    if (!step) {
        return;
    }
    const double ratio = piecesRatio;
    const double width = L::contentWidth(L::kWindowSize);
    std::vector<Size> sizes;
    for (const OnboardingElement element : step->elements) {
        Piece piece;
        switch (element) {
            case OnboardingElement::icon: {
                // The icon is clipped to a rounded square, and its pixmap is requested at the side
                // length for the current ratio.
                const double side = L::kIconSide;
                piece.size = {side, side};
                piece.image = transparentImage({side, side}, ratio);
                QPainter painter(&piece.image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                QPainterPath clip;
                clip.addRoundedRect(QRectF(0, 0, side, side), L::kIconCornerRadius, L::kIconCornerRadius);
                painter.setClipPath(clip);
                const QPixmap pixmap = hooks.icon.pixmap(QSize(static_cast<int>(side), static_cast<int>(side)), ratio);
                if (!pixmap.isNull()) {
                    // Scaled down keeping its proportions, centred.
                    const QSizeF shown = pixmap.deviceIndependentSize().scaled(QSizeF(side, side), Qt::KeepAspectRatio);
                    painter.drawPixmap(QRectF(QPointF((side - shown.width()) / 2, (side - shown.height()) / 2), shown),
                                       pixmap, QRectF(pixmap.rect()));
                }
                break;
            }
            case OnboardingElement::title:
            case OnboardingElement::subtitle: {
                const bool isTitle = element == OnboardingElement::title;
                const QFont font =
                    isTitle ? fontOfSize(L::kTitleFontSize, QFont::Bold) : fontOfSize(L::kSubtitleFontSize);
                const WrappedText text(isTitle ? step->title : step->subtitle, font, width,
                                       isTitle ? L::kTitleMaxLines : 0, Qt::AlignHCenter);
                // Only the height goes into the size. The image spans the full content width, and
                // the text is centred within it.
                piece.size = {0, text.height()};
                piece.image = transparentImage({width, text.height()}, ratio);
                QPainter painter(&piece.image);
                painter.setRenderHint(QPainter::TextAntialiasing);
                text.draw(painter, {0, 0}, isTitle ? colours.text : colours.secondary);
                break;
            }
            case OnboardingElement::features: {
                // Rows of emoji, title and description, left-aligned in a block as wide as its
                // widest row, the block centred.
                const double textX = L::kFeatureEmojiWidth + L::kFeatureGap;
                const double textWidth = width - textX;
                const QFont emoji = emojiFont();
                const QFont titleFont = fontOfSize(L::kFeatureTitleSize, QFont::DemiBold);
                const QFont descriptionFont = fontOfSize(L::kFeatureDescriptionSize);
                const double emojiHeight = QFontMetricsF(emoji).height();
                struct Row {
                    const OnboardingFeature* feature;
                    std::unique_ptr<WrappedText> title;
                    std::unique_ptr<WrappedText> description;
                    double height;
                };
                std::vector<Row> rows;
                double blockWidth = 0;
                double blockHeight = 0;
                for (const OnboardingFeature& feature : step->features) {
                    Row row{&feature,
                            std::make_unique<WrappedText>(feature.title, titleFont, textWidth, 1, Qt::AlignLeft),
                            std::make_unique<WrappedText>(feature.description, descriptionFont, textWidth,
                                                          L::kFeatureDescriptionMaxLines, Qt::AlignLeft),
                            0};
                    const double textHeight = row.title->height() + L::kFeatureTextSpacing + row.description->height();
                    // A row is as tall as its emoji line or its text stack, whichever is taller.
                    // For example, an emoji line of 30 and text of 18 + 4 + 16 gives a row of 38.
                    row.height = std::max(emojiHeight, textHeight);
                    blockWidth = std::max(blockWidth,
                                          textX + std::max(row.title->naturalWidth(), row.description->naturalWidth()));
                    // Spacing is added only between rows, so n rows have n − 1 gaps.
                    blockHeight += row.height + (rows.empty() ? 0 : L::kFeatureRowSpacing);
                    rows.push_back(std::move(row));
                }
                // The widest row is capped at the content width, which is also the width the texts
                // wrapped to.
                blockWidth = std::min(std::ceil(blockWidth), width);
                piece.size = {blockWidth, std::ceil(blockHeight)};
                piece.image = transparentImage({piece.size.width, piece.size.height}, ratio);
                QPainter painter(&piece.image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                       QPainter::SmoothPixmapTransform);
                double y = 0;
                for (const Row& row : rows) {
                    painter.setFont(emoji);
                    painter.setPen(colours.text);
                    painter.drawText(QRectF(0, y, L::kFeatureEmojiWidth, row.height), Qt::AlignCenter,
                                     row.feature->emoji);
                    const double textHeight = row.title->height() + L::kFeatureTextSpacing + row.description->height();
                    // The text stack is centred vertically within its row, beside the emoji.
                    const double textTop = y + (row.height - textHeight) / 2;
                    row.title->draw(painter, {textX, textTop}, colours.text);
                    row.description->draw(painter, {textX, textTop + row.title->height() + L::kFeatureTextSpacing},
                                          colours.secondary);
                    y += row.height + L::kFeatureRowSpacing;
                }
                break;
            }
            case OnboardingElement::badge:
                // Drawn live: the circle grows and the check mark fades in while the step comes in.
                piece.size = {L::kBadgeSide, L::kBadgeSide};
                break;
        }
        sizes.push_back(piece.size);
        pieces.push_back(std::move(piece));
    }
    frames = L::stack(L::kWindowSize, sizes);
}

// Calling this while the timer runs keeps it running; frame stops it once nothing animates.
void OnboardingWindow::Impl::startFrames() {
    if (!frameTimer.isActive()) {
        frameTimer.start();
    }
}

// True while a fade, a dot blend or the step's entrances have time left. A finished fade keeps the
// window at its final value without frames.
bool OnboardingWindow::Impl::animating() const {
    const MediaTime now = clock.mediaTime();
    if (fade && now - fadeStart < *fade->endTime()) {
        return true;
    }
    if (hasDots && now - dotsStart < *SettingsAnimations::kPageDotColours.endTime()) {
        return true;
    }
    return step && now - stepStart < stepEndTime(*step);
}

// The update queued on the last tick still paints the final state after the timer stops.
void OnboardingWindow::Impl::frame() {
    if (fade) {
        // With a compositor the whole window fades; without one the content still does.
        const double value = fadeValue();
        widget->setWindowOpacity(value);
        if (buttonFade != nullptr) {
            buttonFade->setOpacity(value);
        }
    }
    widget->update();
    if (!animating()) {
        frameTimer.stop();
    }
}

// --- the desktop picture -------------------------------------------------------------------------

void OnboardingWindow::Impl::requestWallpaper(const QRect& screen) {
    if (!hooks.wallpaper) {
        return;
    }
    // Older callbacks carry a smaller number and are ignored. For example, if the window is shown
    // on one screen and then quickly another, the first answer carries request 1 while the current
    // is 2.
    const int request = ++wallpaperRequest;
    wallpaperScreen = screen;
    // The QPointer turns null when the surface is deleted, so a delivery after the window is gone
    // does nothing.
    QPointer<OnboardingSurface> guard(widget.get());
    hooks.wallpaper(screen, [this, guard, request](const QImage& blurred) {
        // A null image is ignored, which keeps the previous picture or the plain base colour.
        if (!guard || request != wallpaperRequest || blurred.isNull()) {
            return;
        }
        wallpaper = blurred;
        backgroundStale = true;
        widget->update();
    });
}

// The part of the screen's picture (scaled to cover the screen, as the launcher shows it) that
// the window covers, in the picture's pixels.
QRectF OnboardingWindow::Impl::pictureBehindWindow() const {
    // For example, a 2000×1000 picture on a 1000×1000 screen has a scale of max(0.5, 1) = 1, shows
    // 1000×1000 of it and crops 500 from the left. A 400×300 window at (100, 200) on that screen
    // then covers the picture's rectangle at (600, 200) with size 400×300.
    const QSizeF picture = wallpaper.size();
    // Without a requested screen, the window's own geometry is used as the screen.
    const QRect screen = wallpaperScreen.isEmpty() ? widget->geometry() : wallpaperScreen;
    // The larger of the two ratios makes the picture cover the screen, so one axis may be cropped.
    const double scale = std::max(screen.width() / picture.width(), screen.height() / picture.height());
    const QSizeF shown(screen.width() / scale, screen.height() / scale);
    const QPointF crop((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2);
    const QRect window = widget->geometry();
    QRectF behind(crop + QPointF(window.x() - screen.x(), window.y() - screen.y()) / scale,
                  QSizeF(window.width(), window.height()) / scale);
    // A window pushed partly off the screen shows the nearest part of the picture.
    behind.moveLeft(std::clamp(behind.left(), 0.0, std::max(0.0, picture.width() - behind.width())));
    behind.moveTop(std::clamp(behind.top(), 0.0, std::max(0.0, picture.height() - behind.height())));
    return behind;
}

// --- painting ----------------------------------------------------------------------------------------

void OnboardingWindow::Impl::paintBackground(QPainter& painter) const {
    // Layers, bottom to top: the base colour, the picture behind the window, the whole picture
    // faintly, and the frosted layer colour.
    const QRectF area(QPointF(0, 0), QSizeF(widget->size()));
    painter.fillRect(area, colours.base);
    if (!wallpaper.isNull()) {
        // What a blur behind the window would show, then the whole desktop picture faintly on it.
        painter.drawImage(area, wallpaper, pictureBehindWindow());
        painter.setOpacity(L::kBackgroundPictureOpacity);
        painter.drawImage(area, wallpaper, QRectF(wallpaper.rect()));
        painter.setOpacity(1);
    }
    painter.fillRect(area, colours.layer);
}

// The image is reallocated only when its pixel size or ratio changes and is otherwise repainted in
// place. paintBackground fills the whole area first, so nothing old shows through.
void OnboardingWindow::Impl::prepareBackground() {
    const double ratio = widget->devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(widget->width() * ratio)),
                       static_cast<int>(std::ceil(widget->height() * ratio)));
    if (background.size() != pixels || background.devicePixelRatio() != ratio) {
        background = QImage(pixels, QImage::Format_RGB32);
        background.setDevicePixelRatio(ratio);
    }
    QPainter painter(&background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBackground(painter);
    backgroundStale = false;
}

void OnboardingWindow::Impl::paintBadge(QPainter& painter, const QRectF& box, double opacity) const {
    const Duration elapsed = sinceStep();
    const double scale = SettingsAnimations::kBadgeCircleGrow.valueAt(elapsed);
    const double checkMark = SettingsAnimations::kBadgeCheckMarkIn.valueAt(elapsed);
    painter.save();
    // The check mark sits on the circle and grows with it.
    painter.translate(box.center());
    painter.scale(scale, scale);
    const double radius = L::kBadgeSide / 2;
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent());
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    if (checkMark > 0) {
        // The check mark as a bold stroke: the text fonts' U+2713 glyphs are thin at this size.
        painter.setOpacity(opacity * checkMark);
        const double unit = L::kCheckMarkSize / 48;
        QPainterPath check;
        check.moveTo(-15 * unit, 1 * unit);
        check.lineTo(-5 * unit, 11 * unit);
        check.lineTo(16 * unit, -11 * unit);
        painter.setPen(QPen(Qt::white, 6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    painter.restore();
}

void OnboardingWindow::Impl::paint(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const double ratio = widget->devicePixelRatioF();
    // The background is rebuilt when it is stale, when the ratio has changed, or when it is
    // narrower than the widget.
    if (backgroundStale || background.devicePixelRatio() != ratio || background.width() < widget->width()) {
        prepareBackground();
    }
    painter.drawImage(QPointF(0, 0), background);
    // Pieces are rebuilt lazily here, after showStep, a palette change or a ratio change.
    if (piecesStale || piecesRatio != widget->devicePixelRatioF()) {
        buildPieces();
    }
    const double windowFade = fadeValue();
    if (step) {
        const Duration elapsed = sinceStep();
        const double content = step->contentOpacity ? step->contentOpacity->valueAt(elapsed) : 1.0;
        // The index is bounded by all three lengths, so an element without an entrance is not
        // drawn.
        for (std::size_t i = 0; i < pieces.size() && i < frames.size() && i < step->entrances.size(); ++i) {
            const auto& entrance = step->entrances[i];
            // For example, entrance 0.5 times content 0.8 times fade 1 gives 0.4; anything at or
            // below zero is skipped.
            const double opacity = entrance.opacity.valueAt(elapsed) * content * windowFade;
            if (opacity <= 0) {
                continue;
            }
            // Each frame is shifted vertically by the entrance offset at the current time.
            const QRectF box = toQt(frames[i]).translated(0, entrance.offsetY.valueAt(elapsed));
            if (step->elements[i] == OnboardingElement::badge) {
                paintBadge(painter, box, opacity);
                continue;
            }
            painter.setOpacity(opacity);
            painter.drawImage(box.topLeft(), pieces[i].image);
        }
    }
    // Dots are drawn up to the smaller of the layout's dot count and the three colours.
    if (hasDots) {
        const std::array<QColor, 3> dotColours = dotColoursNow();
        const std::vector<Rect> dots = L::dots(L::kWindowSize, OnboardingModel::kTotalSteps);
        painter.setPen(Qt::NoPen);
        painter.setOpacity(windowFade);
        for (std::size_t i = 0; i < dots.size() && i < dotColours.size(); ++i) {
            painter.setBrush(dotColours[i]);
            painter.drawEllipse(toQt(dots[i]));
        }
    }
    // The opacity is reset so later drawing on this painter is not faded.
    painter.setOpacity(1);
}

// --- the surface's events ------------------------------------------------------------------------------

void OnboardingSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    impl_.paint(painter);
}

// Return and Enter are always accepted, even while the button is hidden, so they never reach the
// base handler. A fresh press clicks the button with its pressed look.
void OnboardingSurface::keyPressEvent(QKeyEvent* event) {
    // A held Return repeats: only a fresh press goes on, so holding it cannot run through the steps.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat() && impl_.button->isVisible()) {
            impl_.button->animateClick();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// If the platform cannot start a system move, the press is handled normally.
void OnboardingSurface::mousePressEvent(QMouseEvent* event) {
    // Movable by its background: the window manager moves it from here.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The model hears only of closes it did not start itself. The frame timer stops in either case.
void OnboardingSurface::closeEvent(QCloseEvent* event) {
    if (!impl_.closingOurselves) {
        impl_.model.windowClosed();
    }
    impl_.frameTimer.stop();
    event->accept();
}

// The palette is followed before the base class handles the change.
void OnboardingSurface::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        impl_.followPalette();
    }
    QWidget::changeEvent(event);
}

// The background is only marked stale here; it is redrawn on the next paint.
void OnboardingSurface::moveEvent(QMoveEvent* event) {
    // The picture behind the window changes as it moves.
    impl_.backgroundStale = true;
    update();
    QWidget::moveEvent(event);
}

// --- the window --------------------------------------------------------------------------------------

OnboardingWindow::OnboardingWindow(Scheduler& scheduler, ConfigurationManager& settings, Hooks hooks)
    : impl_(std::make_unique<Impl>(*this, scheduler, settings, std::move(hooks))) {}

// Impl's members are destroyed in reverse order, so the model, declared last, goes first.
OnboardingWindow::~OnboardingWindow() = default;

QWidget* OnboardingWindow::widget() const {
    return impl_->widget.get();
}
OnboardingModel& OnboardingWindow::model() {
    return impl_->model;
}
const OnboardingModel& OnboardingWindow::model() const {
    return impl_->model;
}
bool OnboardingWindow::isAnimating() const {
    return impl_->animating();
}
// Active only when the window is both visible and the active window.
bool OnboardingWindow::isActive() const {
    return impl_->widget->isVisible() && impl_->widget->isActiveWindow();
}
bool OnboardingWindow::isDark() const {
    return impl_->dark;
}

// Centres the window on the available area of the screen under the pointer, or of the primary
// screen when the pointer is on none. The wallpaper is requested for the whole screen's geometry.
// Raising is skipped on the offscreen platform. The activate hook follows Qt's own activation, and
// the model starts only once the window is shown and focused.
void OnboardingWindow::show() {
    QWidget& w = *impl_->widget;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        QRect frame(QPoint(0, 0), w.size());
        frame.moveCenter(screen->availableGeometry().center());
        w.setGeometry(frame);
        impl_->requestWallpaper(screen->geometry());
    }
    w.show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        w.raise();
    }
    w.activateWindow();
    w.setFocus(Qt::ActiveWindowFocusReason);
    if (impl_->hooks.activate) {
        impl_->hooks.activate(w.winId());
    }
    impl_->model.start();
}

// Resetting stepStart restarts every entrance, and the pieces are rebuilt on the next paint.
void OnboardingWindow::showStep(const OnboardingStep& step) {
    Impl& impl = *impl_;
    impl.step = step;
    impl.stepStart = impl.clock.mediaTime();
    impl.piecesStale = true;
    impl.button->setText(step.buttonTitle);
    // The texts are painted, so assistive tools read them from here.
    impl.widget->setAccessibleDescription(step.title + QLatin1Char('\n') + step.subtitle);
    // The first step's dots start in their colours; later steps change them over a moment.
    impl.dotsFrom = impl.hasDots ? impl.dotColoursNow() : impl.dotTargets();
    impl.dotsTo = impl.dotTargets();
    impl.dotsStart = impl.clock.mediaTime();
    impl.hasDots = true;
    impl.startFrames();
    impl.widget->update();
}

// The button's opacity effect is created once and handed to the button. Its opacity is set
// immediately, so the button matches the window from the first frame.
void OnboardingWindow::fadeOut(const Animation& fade) {
    Impl& impl = *impl_;
    impl.fade = fade;
    impl.fadeStart = impl.clock.mediaTime();
    if (impl.buttonFade == nullptr) {
        impl.buttonFade = new QGraphicsOpacityEffect(impl.button);
        impl.button->setGraphicsEffect(impl.buttonFade);
    }
    impl.buttonFade->setOpacity(impl.fadeValue());
    impl.startFrames();
}

// closingOurselves is set before the widget closes, so closeEvent does not report back to the
// model. The images are released and marked stale, so a later show rebuilds them.
void OnboardingWindow::close() {
    Impl& impl = *impl_;
    impl.closingOurselves = true;
    impl.frameTimer.stop();
    impl.widget->close();
    // Nothing of a closed introduction is needed again.
    impl.pieces.clear();
    impl.piecesStale = true;
    impl.wallpaper = QImage();
    impl.background = QImage();
    impl.backgroundStale = true;
}

}  // namespace tb
