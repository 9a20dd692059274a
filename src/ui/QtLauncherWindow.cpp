#include "ui/QtLauncherWindow.h"

#include "app/LauncherSession.h"
#include "base/Queue.h"
#include "base/Text.h"
#include "imaging/FolderIcon.h"
#include "imaging/IconStore.h"
#include "imaging/Wallpaper.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/ItemActions.h"
#include "launcher/ItemIcon.h"
#include "launcher/LauncherAnimations.h"
#include "launcher/LauncherRootLayout.h"
#include "launcher/PageIndicatorGeometry.h"
#include "platform/Workspace.h"
#include "ui/LauncherPainting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tb {
namespace {

// ItemActions answers where an application lives; the window asks it only that, so the queue it
// would schedule launches on is never used.
class LookupOnlyQueue final : public Queue {
public:
    void async(Task) override {}
    void asyncAfter(Duration, std::shared_ptr<WorkItem>) override {}
    [[nodiscard]] bool isCurrent() const override { return true; }
    [[nodiscard]] const std::string& label() const override { return label_; }

private:
    std::string label_ = "window-lookups";
};

QRectF toQt(const Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
Point fromQt(const QPointF& p) { return {p.x(), p.y()}; }

Duration elapsedOf(const QElapsedTimer& timer) { return Duration(timer.nsecsElapsed()); }

// Device-pixel aligned rectangle in points, so icons land on whole pixels and stay sharp.
QRectF alignToPixels(const QRectF& r, double ratio) {
    const auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };
    return {snap(r.x()), snap(r.y()), snap(r.width()), snap(r.height())};
}

std::optional<KeyEvent> keyEventFrom(const QKeyEvent& event) {
    KeyEvent key;
    switch (event.key()) {
        case Qt::Key_Return:
            key.key = KeyEvent::Key::returnKey;
            break;
        case Qt::Key_Enter:
            key.key = KeyEvent::Key::enter;
            break;
        case Qt::Key_Escape:
            key.key = KeyEvent::Key::escape;
            break;
        case Qt::Key_Left:
            key.key = KeyEvent::Key::left;
            break;
        case Qt::Key_Right:
            key.key = KeyEvent::Key::right;
            break;
        case Qt::Key_Up:
            key.key = KeyEvent::Key::up;
            break;
        case Qt::Key_Down:
            key.key = KeyEvent::Key::down;
            break;
        default: {
            const QString text = event.text();
            if (text.isEmpty() || !text.at(0).isPrint()) {
                return std::nullopt;
            }
            key.key = KeyEvent::Key::character;
            key.text = text;
        }
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    key.modifiers = (mods.testFlag(Qt::ShiftModifier) ? KeyEvent::shift : 0u) |
                    (mods.testFlag(Qt::ControlModifier) ? KeyEvent::control : 0u) |
                    (mods.testFlag(Qt::AltModifier) ? KeyEvent::option : 0u) |
                    (mods.testFlag(Qt::MetaModifier) ? KeyEvent::command : 0u);
    key.isRepeat = event.isAutoRepeat();
    return key;
}

ScrollPhase scrollPhaseFrom(Qt::ScrollPhase phase) {
    switch (phase) {
        case Qt::NoScrollPhase:
            return ScrollPhase::none;
        case Qt::ScrollBegin:
            return ScrollPhase::began;
        case Qt::ScrollUpdate:
            return ScrollPhase::changed;
        case Qt::ScrollEnd:
            return ScrollPhase::ended;
        case Qt::ScrollMomentum:
            return ScrollPhase::none;
    }
    return ScrollPhase::none;
}

bool isCloseShortcut(const QKeyEvent& event) {
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_W && mods == Qt::ControlModifier) ||
           (event.key() == Qt::Key_F4 && mods == Qt::AltModifier);
}

// The background's blur. Until the imaging library's Gaussian is linked in, a strong reduction
// stands in for it: scaled back up smoothly, a tiny picture reads as a soft blur.
QImage blurForBackground(const QImage& picture) {
    const QSize reduced = (QSizeF(picture.size()) / 32.0).toSize().expandedTo(QSize(4, 4));
    return picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(reduced * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

constexpr int kTitlePixelSize = 15;
constexpr double kIconTop = 8;
constexpr double kTitleGap = 6;
constexpr double kMagnifierBox = 38;

// The search field's text: a plain transparent line edit over the glass the window paints. It
// stays quiet while the content zooms, since the zoom draws it from the content snapshot, and
// under an open folder.
class SearchLineEdit final : public QLineEdit {
public:
    explicit SearchLineEdit(QWidget* parent) : QLineEdit(parent) {}
    std::function<bool()> isQuiet;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!isQuiet || !isQuiet()) {
            QLineEdit::paintEvent(event);
        }
    }
};

}  // namespace

// The top-level widget: hands every event to the window's implementation.
class LauncherSurface final : public QWidget {
public:
    explicit LauncherSurface(QtLauncherWindow::Impl& impl);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtLauncherWindow::Impl& impl_;
};

struct QtLauncherWindow::Impl {
    Impl(QtLauncherWindow& owner, IconStore& icons, Workspace& workspace, Hooks hooks);

    // One cell's look, kept while its item stays in the cell.
    struct Cell {
        RudidiveItem item;
        ItemIcon icon;
        QStringList iconKeys;  // the store keys the cell's picture is made from
        QImage title;          // rendered once per text and width
        double titleWidth = 0;
        bool realIconPainted = false;
    };
    enum class PressTarget { none, grid, background };

    // --- state drawn ---------------------------------------------------------------------------
    QtLauncherWindow& owner;
    IconStore& icons;
    Workspace& workspace;
    Hooks hooks;
    LookupOnlyQueue lookupQueue;
    ItemActions lookups;
    LauncherSession* session = nullptr;

    std::unique_ptr<LauncherSurface> widget;
    SearchLineEdit* field = nullptr;
    QMenu* settingsMenu = nullptr;
    QPointer<QMenu> itemMenu;

    std::vector<Cell> cells;
    std::optional<int> selection;
    std::optional<int> hiddenCell;
    int numberOfPages = 0;
    int currentPage = 0;
    grid::FlowLayoutParams mainParams = grid::initialFlowLayout();
    grid::FlowLayoutParams folderParams = grid::initialFlowLayout();
    std::optional<RudidiveItem> folder;
    bool folderPanelVisible = false;
    QString folderTitle;
    bool wiggling = false;
    QElapsedTimer wiggleClock;
    std::optional<RudidiveItem> dragImageItem;
    QPointF pointer;
    bool menuHovered = false;

    // Cached pixels: the scaled wallpaper, the shown grid, the outgoing page, the content for zooms.
    QImage blurredWallpaper;
    QImage scaledWallpaper;
    QImage gridImage;
    QImage outgoingImage;
    bool gridDirty = true;
    // The grid picture reached the screen since the last reload: only then is it the page a
    // following transition slides away (a page reloaded twice before a frame keeps the first).
    bool gridPresented = false;
    QImage contentImage;
    QHash<QString, QImage> folderPictures;
    int wallpaperRequest = 0;

    // Running animations, sampled from their Animation values each frame.
    struct Zoom {
        WindowAnimations::Zoom zoom;
        QElapsedTimer clock;
        bool hiding = false;
    };
    std::optional<Zoom> zoom;
    bool contentAwaitsZoom = false;  // shown, the zoom-in not started yet
    bool contentGone = false;        // the zoom-out ended; the window is about to close
    bool renderingSnapshot = false;
    struct Transition {
        int id = 0;
        LauncherAnimations::PageTransition motion;
        Duration duration{};
        QElapsedTimer clock;
    };
    std::optional<Transition> transition;
    struct Spring {
        Animation motion;
        QElapsedTimer clock;
    };
    std::optional<Spring> spring;
    double movedOffset = 0;
    struct CellMotion {
        std::vector<std::optional<int>> previousIndex;  // per cell now, where it was before
        Animation motion;
        QElapsedTimer clock;
    };
    std::optional<CellMotion> cellMotion;
    QTimer frameTimer;

    PressTarget pressTarget = PressTarget::none;
    bool optionHeld = false;
    std::vector<double> frameMilliseconds;
    bool recordFrames = false;

    // --- helpers -------------------------------------------------------------------------------
    [[nodiscard]] QSize rootSize() const { return widget->size(); }
    [[nodiscard]] double pixelRatio() const { return widget->devicePixelRatioF(); }
    [[nodiscard]] LauncherRootLayout layout() const {
        return LauncherRootLayout::forSize({double(rootSize().width()), double(rootSize().height())},
                                           std::max(numberOfPages, 1));
    }
    [[nodiscard]] bool showingFolder() const { return folder.has_value(); }
    [[nodiscard]] Rect gridFrame() const { return showingFolder() ? layout().folderGrid : layout().mainGrid; }
    [[nodiscard]] Rect gridClip() const { return showingFolder() ? layout().folderGrid : layout().mainContainer; }
    [[nodiscard]] const grid::FlowLayoutParams& params() const { return showingFolder() ? folderParams : mainParams; }
    [[nodiscard]] FlowLayoutGeometry geometry() const { return FlowLayoutGeometry(params(), gridFrame().size.width); }
    [[nodiscard]] QRectF iconRect(const Rect& cellFrame) const;
    [[nodiscard]] int iconPixels() const;
    [[nodiscard]] double currentMovedOffset() const;
    [[nodiscard]] bool animating() const {
        return zoom || transition || spring || cellMotion || wiggling;
    }

    void buildWidgets();
    void layoutChildren();
    void setCells(const RudidiveItem::List& items);
    [[nodiscard]] Cell makeCell(const RudidiveItem& item) const;
    void warmPages();
    void iconArrived(const QString& key);
    void startFrames();
    void tick();
    void requestWallpaper(const QRect& screen);
    void takeWallpaper(const QImage& picture, bool blurred);

    // Painting.
    void paint(QPainter& painter);
    void paintWallpaper(QPainter& painter);
    void paintContent(QPainter& painter, bool withField);
    void paintGridArea(QPainter& painter);
    void paintGrid(QPainter& painter, bool live);
    void paintCell(QPainter& painter, Cell& cell, int index, const QRectF& frame, bool live);
    void paintCellIcon(QPainter& painter, Cell& cell, const QRectF& rect);
    void paintPageDots(QPainter& painter);
    void paintFolderPanel(QPainter& painter);
    void paintDragImage(QPainter& painter);
    void renderGridIfNeeded();
    void renderContentSnapshot();
    [[nodiscard]] QImage blankImage(QSizeF points) const;

    // Input.
    void mousePress(QMouseEvent& event);
    void mouseMove(QMouseEvent& event);
    void mouseRelease(QMouseEvent& event);
    void wheel(QWheelEvent& event);
    bool keyPress(QKeyEvent& event, bool fromField);
    void keyRelease(QKeyEvent& event);
    void close(QCloseEvent& event);
    void resized();
    void openSettingsMenu();
    void updateOptionHeld(bool held);
};

// --- construction ------------------------------------------------------------------------------

QtLauncherWindow::Impl::Impl(QtLauncherWindow& owner, IconStore& icons, Workspace& workspace, Hooks hooks)
    : owner(owner),
      icons(icons),
      workspace(workspace),
      hooks(std::move(hooks)),
      lookups(workspace, lookupQueue, [](const QString&) {}, [] {}) {}

void QtLauncherWindow::Impl::buildWidgets() {
    widget = std::make_unique<LauncherSurface>(*this);
    widget->setWindowTitle(QStringLiteral("Tilebloom"));
    // A tool window stays off task bars yet takes the keyboard; it never counts as the
    // application's last window, so hiding it does not quit.
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->setAttribute(Qt::WA_NoSystemBackground);
    widget->setMouseTracking(true);
    widget->setFocusPolicy(Qt::StrongFocus);

    field = new SearchLineEdit(widget.get());
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = field->font();
    font.setPixelSize(18);
    field->setFont(font);
    field->setPlaceholderText(uiText("Search"));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
    palette.setColor(QPalette::Highlight, QColor(255, 255, 255, 70));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field->setPalette(palette);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"));
    field->isQuiet = [this] {
        return !renderingSnapshot && (zoom || contentAwaitsZoom || contentGone || showingFolder());
    };
    field->installEventFilter(widget.get());
    QObject::connect(field, &QLineEdit::textEdited, widget.get(), [this](const QString& text) {
        if (session) {
            session->launcher().searchFieldTextChanged(text);
        }
    });

    settingsMenu = new QMenu(widget.get());
    settingsMenu->setAttribute(Qt::WA_TranslucentBackground);
    settingsMenu->setWindowFlags(settingsMenu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    settingsMenu->setStyleSheet(QStringLiteral(
        "QMenu { background: rgba(28, 30, 36, 235); border: 1px solid rgba(255, 255, 255, 40); border-radius: 10px;"
        " padding: 6px 0px; color: white; font-size: 14px; }"
        "QMenu::item { padding: 6px 22px; margin: 0px 6px; border-radius: 6px; }"
        "QMenu::item:selected { background: rgba(255, 255, 255, 38); }"
        "QMenu::item:disabled { color: rgba(255, 255, 255, 90); }"
        "QMenu::separator { height: 1px; background: rgba(255, 255, 255, 40); margin: 5px 12px; }"));
    using Action = LauncherViewController::SettingsMenuAction;
    const auto choose = [this](Action action) {
        return [this, action] {
            if (session) {
                session->launcher().chooseSettingsMenuAction(action);
            }
        };
    };
    // The settings window does not exist yet, so its entry shows but cannot be chosen.
    settingsMenu->addAction(uiText("Settings"))->setEnabled(false);
    settingsMenu->addSeparator();
    QObject::connect(settingsMenu->addAction(uiText("Help")), &QAction::triggered, widget.get(), choose(Action::help));
    QObject::connect(settingsMenu->addAction(uiText("Quit")), &QAction::triggered, widget.get(), choose(Action::quit));

    frameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frameTimer, &QTimer::timeout, widget.get(), [this] { tick(); });
    QObject::connect(&icons, &IconStore::iconReady, widget.get(), [this](const QString& key) { iconArrived(key); });
    layoutChildren();
}

void QtLauncherWindow::Impl::layoutChildren() {
    const Rect search = layout().searchContainer;
    field->setGeometry(QRectF(search.minX() + kMagnifierBox, search.minY(), search.size.width - kMagnifierBox - 14,
                              search.size.height)
                           .toAlignedRect());
}

QRectF QtLauncherWindow::Impl::iconRect(const Rect& cellFrame) const {
    const double side = std::max(0.0, std::min(cellFrame.size.width, cellFrame.size.height - grid::kTitleBand));
    return {cellFrame.midX() - side / 2, cellFrame.minY() + kIconTop, side, side};
}

int QtLauncherWindow::Impl::iconPixels() const {
    const Rect frame = geometry().frameOfItem(0);
    return std::max(1, static_cast<int>(std::lround(iconRect(frame).width() * pixelRatio())));
}

double QtLauncherWindow::Impl::currentMovedOffset() const {
    if (spring) {
        return spring->motion.valueAt(elapsedOf(spring->clock));
    }
    return movedOffset;
}

QtLauncherWindow::Impl::Cell QtLauncherWindow::Impl::makeCell(const RudidiveItem& item) const {
    Cell cell{item, itemIcon(item, lookups, workspace), {}, {}, 0, false};
    const int pixels = iconPixels();
    if (cell.icon.look == ItemIcon::Look::application && !cell.icon.source.isEmpty()) {
        cell.iconKeys << IconStore::key(cell.icon.source, pixels);
    }
    return cell;
}

void QtLauncherWindow::Impl::setCells(const RudidiveItem::List& items) {
    std::vector<Cell> next;
    next.reserve(items.size());
    for (const RudidiveItem& item : items) {
        next.push_back(makeCell(item));
    }
    cells = std::move(next);
    gridDirty = true;
}

void QtLauncherWindow::Impl::warmPages() {
    if (!session) {
        return;
    }
    const int pixels = iconPixels();
    QStringList shown;
    for (const Cell& cell : cells) {
        if (cell.icon.look == ItemIcon::Look::application && !cell.icon.source.isEmpty()) {
            shown << cell.icon.source;
        }
    }
    icons.warm(shown, pixels, IconStore::Priority::visible);
    const auto& pages = session->launcher().displayedPages();
    const int current = session->launcher().displayedPageIndex();
    for (const int neighbour : {current - 1, current + 1}) {
        if (neighbour >= 0 && neighbour < static_cast<int>(pages.size())) {
            icons.warm(iconSourcesOfPage(pages[static_cast<std::size_t>(neighbour)], lookups, workspace),
                       pixels, IconStore::Priority::background);
        }
    }
}

void QtLauncherWindow::Impl::iconArrived(const QString& key) {
    // Only cells whose item now uses this icon are drawn again; a late icon for an item that
    // left its cell finds no cell.
    bool affected = false;
    for (const Cell& cell : cells) {
        if (cell.iconKeys.contains(key)) {
            affected = true;
        }
        if (cell.icon.look == ItemIcon::Look::folder) {
            affected = true;  // folder tiles are small icons of their own size
        }
    }
    if (affected) {
        gridDirty = true;
        widget->update();
    }
}

// --- frames ------------------------------------------------------------------------------------

void QtLauncherWindow::Impl::startFrames() {
    if (!frameTimer.isActive()) {
        const QScreen* screen = widget->screen();
        const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
        frameTimer.start(std::max(1, static_cast<int>(1000.0 / rate)));
    }
    widget->update();
}

void QtLauncherWindow::Impl::tick() {
    if (zoom && elapsedOf(zoom->clock) >= zoom->zoom.endTime()) {
        const bool hid = zoom->hiding;
        zoom.reset();
        contentGone = hid;
    }
    if (spring && elapsedOf(spring->clock) >= *spring->motion.endTime()) {
        movedOffset = spring->motion.to;
        spring.reset();
    }
    if (cellMotion && elapsedOf(cellMotion->clock) >= *cellMotion->motion.endTime()) {
        cellMotion.reset();
        gridDirty = true;
    }
    if (transition && elapsedOf(transition->clock) >= transition->duration) {
        const int id = transition->id;
        transition.reset();
        widget->update();
        if (session) {
            session->pageTransitionDidComplete(id);
        }
    }
    if (!animating()) {
        frameTimer.stop();
    }
    // Only the zooms change the whole window; every other motion stays inside the grid's clip,
    // so a frame copies just that much of the wallpaper.
    if (zoom || contentGone || !frameTimer.isActive()) {
        widget->update();
    } else {
        widget->update(toQt(gridClip()).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
}

// --- wallpaper ---------------------------------------------------------------------------------

void QtLauncherWindow::Impl::requestWallpaper(const QRect& screen) {
    if (!hooks.wallpaper) {
        return;
    }
    const int request = ++wallpaperRequest;
    QPointer<LauncherSurface> guard(widget.get());
    hooks.wallpaper(screen, [this, guard, request](const QImage& picture, bool blurred) {
        if (!guard || request != wallpaperRequest || picture.isNull()) {
            return;
        }
        if (blurred) {
            takeWallpaper(picture, true);
            return;
        }
        // The blur takes a while on a large picture: off the main thread, then back.
        QThreadPool::globalInstance()->start([this, guard, request, picture] {
            QImage result = blurForBackground(picture);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, guard, request, result = std::move(result)] {
                    if (guard && request == wallpaperRequest) {
                        takeWallpaper(result, true);
                    }
                },
                Qt::QueuedConnection);
        });
    });
}

void QtLauncherWindow::Impl::takeWallpaper(const QImage& picture, bool) {
    blurredWallpaper = picture;
    scaledWallpaper = {};
    widget->update();
}

// --- painting ----------------------------------------------------------------------------------

QImage QtLauncherWindow::Impl::blankImage(QSizeF points) const {
    const double ratio = pixelRatio();
    QImage image(std::max(1, static_cast<int>(std::ceil(points.width() * ratio))),
                 std::max(1, static_cast<int>(std::ceil(points.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

void QtLauncherWindow::Impl::paint(QPainter& painter) {
    QElapsedTimer clock;
    clock.start();
    paintWallpaper(painter);
    if (contentGone || contentAwaitsZoom) {
        return;
    }
    if (zoom) {
        const Duration elapsed = elapsedOf(zoom->clock);
        const double scale = zoom->zoom.scale.valueAt(elapsed);
        const double opacity = zoom->zoom.opacity.valueAt(elapsed);
        if (contentImage.isNull()) {
            renderContentSnapshot();
        }
        const QPointF centre = QRectF(widget->rect()).center();
        painter.save();
        painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.drawImage(QPointF(0, 0), contentImage);
        painter.restore();
    } else {
        paintContent(painter, false);
    }
    if (recordFrames) {
        frameMilliseconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
}

void QtLauncherWindow::Impl::paintWallpaper(QPainter& painter) {
    const double ratio = pixelRatio();
    const QSize wanted(static_cast<int>(std::ceil(rootSize().width() * ratio)),
                       static_cast<int>(std::ceil(rootSize().height() * ratio)));
    if (scaledWallpaper.size() != wanted) {
        scaledWallpaper = paint::scaleWallpaper(blurredWallpaper, rootSize(), ratio);
    }
    painter.drawImage(QPointF(0, 0), scaledWallpaper);
}

void QtLauncherWindow::Impl::paintContent(QPainter& painter, bool withField) {
    const LauncherRootLayout root = layout();
    // The search field's glass and magnifier; its text is the line edit's.
    const QRectF search = toQt(root.searchContainer);
    paint::drawGlass(painter, search, 25);
    paint::drawMagnifier(painter, QRectF(search.left() + 6, search.top(), kMagnifierBox - 6, search.height()));
    if (withField) {
        field->render(&painter, field->pos(), QRegion(), QWidget::DrawChildren);
    }
    // The settings button.
    const QRectF menu = toQt(root.menuContainer);
    paint::drawGlass(painter, menu, 18, menuHovered || settingsMenu->isVisible());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(paint::gearPath(menu.center(), 9.5), QColor(255, 255, 255, 215));
    painter.restore();

    if (showingFolder() && folderPanelVisible) {
        paintFolderPanel(painter);
    }
    paintGridArea(painter);
    if (!showingFolder()) {
        paintPageDots(painter);
    }
    paintDragImage(painter);
}

void QtLauncherWindow::Impl::paintGridArea(QPainter& painter) {
    const QRectF frame = toQt(gridFrame());
    painter.save();
    painter.setClipRect(toQt(gridClip()));
    const double ratio = pixelRatio();
    const auto px = [ratio](double v) { return std::round(v * ratio) / ratio; };
    const bool live = wiggling || cellMotion.has_value();
    if (transition) {
        const Duration elapsed = elapsedOf(transition->clock);
        const double outgoing = px(transition->motion.outgoingOffset.valueAt(elapsed));
        const double incoming = px(transition->motion.incomingOffset.valueAt(elapsed));
        if (!outgoingImage.isNull()) {
            painter.setOpacity(std::clamp(transition->motion.outgoingOpacity.valueAt(elapsed), 0.0, 1.0));
            painter.drawImage(frame.topLeft() + QPointF(outgoing, 0), outgoingImage);
            painter.setOpacity(1);
        }
        renderGridIfNeeded();
        painter.drawImage(frame.topLeft() + QPointF(incoming, 0), gridImage);
    } else if (live) {
        painter.translate(frame.topLeft() + QPointF(px(currentMovedOffset()), 0));
        paintGrid(painter, true);
    } else {
        renderGridIfNeeded();
        painter.drawImage(frame.topLeft() + QPointF(px(currentMovedOffset()), 0), gridImage);
        gridPresented = true;
    }
    painter.restore();
}

void QtLauncherWindow::Impl::renderGridIfNeeded() {
    const QSizeF size(gridFrame().size.width, gridFrame().size.height);
    const double ratio = pixelRatio();
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * ratio))));
    if (!gridDirty && gridImage.size() == pixels && gridImage.devicePixelRatio() == ratio) {
        return;
    }
    if (gridImage.size() != pixels || gridImage.devicePixelRatio() != ratio) {
        gridImage = blankImage(size);
    } else {
        gridImage.fill(Qt::transparent);
    }
    QPainter painter(&gridImage);
    paintGrid(painter, false);
    gridDirty = false;
}

void QtLauncherWindow::Impl::paintGrid(QPainter& painter, bool live) {
    const FlowLayoutGeometry shape = geometry();
    const double ratio = pixelRatio();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double progress = cellMotion ? std::clamp(cellMotion->motion.valueAt(elapsedOf(cellMotion->clock)), 0.0, 1.0) : 1;
    for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
        Rect frame = shape.frameOfItem(index);
        if (cellMotion && index < static_cast<int>(cellMotion->previousIndex.size())) {
            if (const auto before = cellMotion->previousIndex[static_cast<std::size_t>(index)]) {
                const Rect from = shape.frameOfItem(*before);
                frame.origin = {from.origin.x + (frame.origin.x - from.origin.x) * progress,
                                from.origin.y + (frame.origin.y - from.origin.y) * progress};
            }
        }
        painter.save();
        if (live && wiggling) {
            const auto wiggle = LauncherAnimations::wiggleForCell(index);
            const Duration elapsed = elapsedOf(wiggleClock);
            const double angle = wiggle.rotation.valueAt(elapsed) * 180 / std::numbers::pi;
            const QPointF centre = iconRect(frame).center();
            painter.translate(centre.x() + wiggle.offsetX.valueAt(elapsed), centre.y());
            painter.rotate(angle);
            painter.translate(-centre);
        }
        paintCell(painter, cells[static_cast<std::size_t>(index)], index, alignToPixels(toQt(frame), ratio), live);
        painter.restore();
    }
}

void QtLauncherWindow::Impl::paintCell(QPainter& painter, Cell& cell, int index, const QRectF& frame, bool) {
    if (cell.icon.look == ItemIcon::Look::placeholder || hiddenCell == index) {
        cell.realIconPainted = false;
        return;
    }
    const double ratio = pixelRatio();
    const QRectF icon = alignToPixels(iconRect({{frame.x(), frame.y()}, {frame.width(), frame.height()}}), ratio);
    if (selection == index) {
        const double grow = std::round(icon.width() * 0.09 * ratio) / ratio;
        paint::drawSelection(painter, icon.adjusted(-grow, -grow, grow, grow));
    }
    paintCellIcon(painter, cell, icon);

    // A title may use most of the gap to its neighbours, so common names show whole.
    const double titleWidth = std::round(frame.width() + params().interitemSpacing * 0.85);
    if (cell.title.isNull() || cell.titleWidth != titleWidth || cell.title.devicePixelRatio() != ratio) {
        const QString text = cell.item.title() && !cell.item.title()->isEmpty() ? *cell.item.title() : uiText("Untitled");
        cell.title = paint::renderTitle(text, titleWidth, ratio, kTitlePixelSize);
        cell.titleWidth = titleWidth;
    }
    painter.drawImage(QPointF(std::round((frame.center().x() - titleWidth / 2) * ratio) / ratio,
                              icon.bottom() + kTitleGap - 2),
                      cell.title);
}

void QtLauncherWindow::Impl::paintCellIcon(QPainter& painter, Cell& cell, const QRectF& rect) {
    const double ratio = pixelRatio();
    const int pixels = std::max(1, static_cast<int>(std::lround(rect.width() * ratio)));
    switch (cell.icon.look) {
        case ItemIcon::Look::placeholder:
            return;
        case ItemIcon::Look::unknown:
            paint::drawCaution(painter, rect);
            cell.realIconPainted = true;
            return;
        case ItemIcon::Look::application: {
            std::optional<QImage> image;
            if (cell.icon.source.isEmpty()) {
                image = icons.genericApplicationIcon(pixels);
            } else {
                image = icons.icon(cell.icon.source, pixels);
            }
            if (image) {
                painter.drawImage(rect, *image);
                cell.realIconPainted = true;
            } else {
                // Still loading: the generic shape, dimmed, keeps the cell from looking empty.
                painter.save();
                painter.setOpacity(0.35);
                painter.drawImage(rect, icons.genericApplicationIcon(pixels));
                painter.restore();
                cell.realIconPainted = false;
            }
            return;
        }
        case ItemIcon::Look::folder: {
            const QString cacheKey = cell.icon.folderSources.join(QLatin1Char('\n')) + QLatin1Char('@') +
                                     QString::number(pixels);
            auto cached = folderPictures.constFind(cacheKey);
            if (cached != folderPictures.constEnd()) {
                painter.drawImage(rect, *cached);
                cell.realIconPainted = true;
                return;
            }
            bool complete = true;
            const int tilePixels = folderTileSize(pixels);
            QList<QImage> tiles;
            for (const QString& source : cell.icon.folderSources) {
                if (source.isEmpty()) {
                    tiles << icons.genericApplicationIcon(tilePixels);
                } else if (auto image = icons.icon(source, tilePixels)) {
                    tiles << *image;
                } else {
                    // Still loading: a faint stand-in keeps the tile's place.
                    complete = false;
                    QImage faint(tilePixels, tilePixels, QImage::Format_ARGB32_Premultiplied);
                    faint.fill(QColor(255, 255, 255, 40));
                    tiles << faint;
                }
            }
            QImage picture = folderIcon(tiles, pixels);
            picture.setDevicePixelRatio(ratio);
            if (complete) {
                if (folderPictures.size() > 64) {
                    folderPictures.clear();
                }
                folderPictures.insert(cacheKey, picture);
            }
            painter.drawImage(rect, picture);
            cell.realIconPainted = complete;
            return;
        }
    }
}

void QtLauncherWindow::Impl::paintPageDots(QPainter& painter) {
    if (numberOfPages < 2) {
        return;
    }
    const Rect control = layout().pageControl;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int page = 0; page < numberOfPages; ++page) {
        const Rect dot = PageIndicatorGeometry::dotRect(page, numberOfPages, control.size).offsetBy(control.minX(), control.minY());
        painter.setBrush(page == currentPage ? QColor(255, 255, 255) : QColor(255, 255, 255, 89));
        painter.drawEllipse(toQt(dot));
    }
    painter.restore();
}

void QtLauncherWindow::Impl::paintFolderPanel(QPainter& painter) {
    // The open folder sits over a dimmed launcher, its title in the band above its grid.
    painter.fillRect(widget->rect(), QColor(0, 0, 0, 70));
    const QRectF grid = toQt(layout().folderGrid);
    const QRectF panel = grid.adjusted(-20, -46, 20, 10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 36), 1));
    painter.setBrush(QColor(20, 22, 30, 140));
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
    QFont font = QApplication::font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 235));
    painter.drawText(QRectF(panel.left(), panel.top() + 6, panel.width(), 40), Qt::AlignCenter,
                     folderTitle.isEmpty() ? uiText("Untitled") : folderTitle);
    painter.restore();
}

void QtLauncherWindow::Impl::paintDragImage(QPainter& painter) {
    if (!dragImageItem) {
        return;
    }
    const Rect cell = geometry().frameOfItem(0);
    const double side = iconRect(cell).width();
    const QRectF rect(pointer.x() - side / 2, pointer.y() - side / 2, side, side);
    Cell dragged = makeCell(*dragImageItem);
    painter.save();
    painter.setOpacity(0.9);
    painter.translate(rect.center());
    painter.scale(1.1, 1.1);
    painter.translate(-rect.center());
    paintCellIcon(painter, dragged, rect);
    painter.restore();
}

void QtLauncherWindow::Impl::renderContentSnapshot() {
    const QSizeF size = rootSize();
    if (contentImage.size() != (size * pixelRatio()).toSize() || contentImage.devicePixelRatio() != pixelRatio()) {
        contentImage = blankImage(size);
    } else {
        contentImage.fill(Qt::transparent);
    }
    QPainter painter(&contentImage);
    renderingSnapshot = true;
    paintContent(painter, true);
    renderingSnapshot = false;
}

// --- input -------------------------------------------------------------------------------------

void QtLauncherWindow::Impl::mousePress(QMouseEvent& event) {
    pointer = event.position();
    if (!session || event.button() != Qt::LeftButton) {
        return;
    }
    const LauncherRootLayout root = layout();
    const Point location = fromQt(event.position());
    const PointerEvent timed{location, event.timestamp() / 1000.0};
    if (!showingFolder() && root.menuContainer.contains(location)) {
        openSettingsMenu();
        return;
    }
    if (!showingFolder() && root.searchContainer.contains(location)) {
        // The glass around the text: the field takes the keyboard, as a click on the text does.
        field->setFocus(Qt::MouseFocusReason);
        session->launcher().focusSearchField();
        return;
    }
    if (!showingFolder() && numberOfPages >= 2 && root.pageControl.contains(location)) {
        session->launcher().pageControlMouseDown(location);
        return;
    }
    const Rect grid = gridFrame();
    if (gridClip().contains(location)) {
        pressTarget = PressTarget::grid;
        session->gridPointerPressed({location - grid.origin, timed.timestamp});
    } else {
        pressTarget = PressTarget::background;
        session->backgroundPointerPressed(timed);
    }
}

void QtLauncherWindow::Impl::mouseMove(QMouseEvent& event) {
    pointer = event.position();
    const bool hovered = layout().menuContainer.contains(fromQt(event.position()));
    if (hovered != menuHovered) {
        menuHovered = hovered;
        widget->update(toQt(layout().menuContainer).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
    if (!session || !(event.buttons() & Qt::LeftButton)) {
        return;
    }
    const Point location = fromQt(event.position());
    const double timestamp = event.timestamp() / 1000.0;
    switch (pressTarget) {
        case PressTarget::grid:
            session->gridPointerDragged({location - gridFrame().origin, timestamp});
            break;
        case PressTarget::background:
            session->backgroundPointerDragged({location, timestamp});
            break;
        case PressTarget::none:
            break;
    }
    if (dragImageItem) {
        widget->update();
    }
}

void QtLauncherWindow::Impl::mouseRelease(QMouseEvent& event) {
    pointer = event.position();
    if (!session || event.button() != Qt::LeftButton) {
        return;
    }
    const Point location = fromQt(event.position());
    const double timestamp = event.timestamp() / 1000.0;
    const PressTarget target = pressTarget;
    pressTarget = PressTarget::none;
    switch (target) {
        case PressTarget::grid:
            session->gridPointerReleased({location - gridFrame().origin, timestamp});
            break;
        case PressTarget::background:
            session->backgroundPointerReleased({location, timestamp});
            break;
        case PressTarget::none:
            break;
    }
}

void QtLauncherWindow::Impl::wheel(QWheelEvent& event) {
    if (!session) {
        return;
    }
    ScrollEvent scroll;
    // Points as the pointer moves the content; a wheel notch (120 eighths of a degree) counts as 15.
    const QPointF delta = !event.pixelDelta().isNull() ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / 8.0;
    scroll.deltaX = delta.x();
    scroll.deltaY = delta.y();
    scroll.phase = scrollPhaseFrom(event.phase());
    scroll.momentumPhase = event.phase() == Qt::ScrollMomentum ? ScrollPhase::changed : ScrollPhase::none;
    scroll.timestamp = event.timestamp() / 1000.0;
    event.setAccepted(session->scrollWheel(scroll));
}

bool QtLauncherWindow::Impl::keyPress(QKeyEvent& event, bool fromField) {
    if (isCloseShortcut(event)) {
        widget->close();
        return true;
    }
    if (event.key() == Qt::Key_Alt) {
        updateOptionHeld(true);
        return false;
    }
    updateOptionHeld(event.modifiers().testFlag(Qt::AltModifier));
    if (!session) {
        return false;
    }
    const auto key = keyEventFrom(event);
    if (!key) {
        return false;
    }
    if (fromField && key->key == KeyEvent::Key::character) {
        // Typing edits the field; its textEdited tells the launcher.
        return false;
    }
    session->keyDown(*key);
    return true;
}

void QtLauncherWindow::Impl::keyRelease(QKeyEvent& event) {
    if (event.key() == Qt::Key_Alt) {
        updateOptionHeld(false);
    }
}

void QtLauncherWindow::Impl::updateOptionHeld(bool held) {
    if (held != optionHeld) {
        optionHeld = held;
        if (session) {
            session->modifierFlagsChanged(held);
        }
    }
}

void QtLauncherWindow::Impl::close(QCloseEvent& event) {
    // A close from outside (a close shortcut, the window manager) runs the animated hide.
    if (session && !session->windowController().windowShouldClose()) {
        event.ignore();
        return;
    }
    event.accept();
}

void QtLauncherWindow::Impl::resized() {
    scaledWallpaper = {};
    contentImage = {};
    gridDirty = true;
    layoutChildren();
    if (!session) {
        return;
    }
    const Size size{double(rootSize().width()), double(rootSize().height())};
    if (size != session->rootSize()) {
        session->setRootSize(size);
        if (widget->isVisible()) {
            session->launcher().relayout(size);
        }
    }
}

void QtLauncherWindow::Impl::openSettingsMenu() {
    const QRectF button = toQt(layout().menuContainer);
    widget->update(button.toAlignedRect().adjusted(-2, -2, 2, 2));
    settingsMenu->popup(widget->mapToGlobal(QPoint(int(button.left()), int(button.bottom() + 5))));
}

// --- the widget --------------------------------------------------------------------------------

LauncherSurface::LauncherSurface(QtLauncherWindow::Impl& impl) : impl_(impl) {}

void LauncherSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    impl_.paint(painter);
}
void LauncherSurface::resizeEvent(QResizeEvent*) { impl_.resized(); }
void LauncherSurface::mousePressEvent(QMouseEvent* event) { impl_.mousePress(*event); }
void LauncherSurface::mouseMoveEvent(QMouseEvent* event) { impl_.mouseMove(*event); }
void LauncherSurface::mouseReleaseEvent(QMouseEvent* event) { impl_.mouseRelease(*event); }
void LauncherSurface::wheelEvent(QWheelEvent* event) { impl_.wheel(*event); }
void LauncherSurface::keyPressEvent(QKeyEvent* event) {
    if (!impl_.keyPress(*event, false)) {
        QWidget::keyPressEvent(event);
    }
}
void LauncherSurface::keyReleaseEvent(QKeyEvent* event) {
    impl_.keyRelease(*event);
    QWidget::keyReleaseEvent(event);
}
void LauncherSurface::closeEvent(QCloseEvent* event) { impl_.close(*event); }

bool LauncherSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == impl_.field) {
        switch (event->type()) {
            case QEvent::KeyPress:
                return impl_.keyPress(*static_cast<QKeyEvent*>(event), true);
            case QEvent::KeyRelease:
                impl_.keyRelease(*static_cast<QKeyEvent*>(event));
                return false;
            case QEvent::MouseButtonPress:
                if (impl_.showingFolder()) {
                    // The open folder covers the field: the press belongs to the background.
                    auto* mouse = static_cast<QMouseEvent*>(event);
                    QMouseEvent mapped(mouse->type(), impl_.field->mapToParent(mouse->position()),
                                       mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
                    impl_.mousePress(mapped);
                    return true;
                }
                if (impl_.session) {
                    impl_.session->launcher().focusSearchField();
                }
                return false;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- QtLauncherWindow --------------------------------------------------------------------------

QtLauncherWindow::QtLauncherWindow(IconStore& icons, Workspace& workspace, Hooks hooks)
    : impl_(std::make_unique<Impl>(*this, icons, workspace, std::move(hooks))) {
    impl_->buildWidgets();
    const QScreen* screen = QGuiApplication::primaryScreen();
    impl_->widget->setGeometry(screen ? screen->geometry() : QRect(0, 0, 1440, 900));
}

QtLauncherWindow::~QtLauncherWindow() {
    impl_->frameTimer.stop();
    if (impl_->itemMenu) {
        delete impl_->itemMenu.data();
    }
}

QWidget* QtLauncherWindow::widget() const { return impl_->widget.get(); }

void QtLauncherWindow::attach(LauncherSession& session) {
    impl_->session = &session;
    const Size size{double(impl_->rootSize().width()), double(impl_->rootSize().height())};
    session.setRootSize(size);
    session.loadView();
    session.launcher().viewDidLayout(size);
}

std::pair<int, int> QtLauncherWindow::paintedIcons() const {
    int painted = 0;
    int shown = 0;
    for (int index = 0; index < static_cast<int>(impl_->cells.size()); ++index) {
        const auto& cell = impl_->cells[static_cast<std::size_t>(index)];
        if (cell.icon.look == ItemIcon::Look::placeholder || impl_->hiddenCell == index) {
            continue;
        }
        ++shown;
        painted += cell.realIconPainted ? 1 : 0;
    }
    return {painted, shown};
}

bool QtLauncherWindow::isAnimating() const { return impl_->animating(); }

void QtLauncherWindow::setFrameTimeRecording(bool recording) {
    impl_->recordFrames = recording;
    impl_->frameMilliseconds.clear();
}

std::vector<double> QtLauncherWindow::recordedFrameTimes() const { return impl_->frameMilliseconds; }

// LauncherWindow

bool QtLauncherWindow::isVisible() const { return impl_->widget->isVisible(); }

void QtLauncherWindow::show() {
    QWidget& w = *impl_->widget;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect frame = screen ? screen->geometry() : w.geometry();
    if (!w.isVisible()) {
        // Nothing but the wallpaper until the zoom-in starts, so the content never flashes in.
        impl_->contentAwaitsZoom = true;
        impl_->contentGone = false;
    }
    if (w.geometry() != frame) {
        if (w.windowHandle() && screen) {
            w.windowHandle()->setScreen(screen);
        }
        w.setGeometry(frame);
    }
    if (impl_->session) {
        impl_->session->setRootSize({double(frame.width()), double(frame.height())});
    }
    impl_->requestWallpaper(frame);
    w.show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        w.raise();  // the offscreen platform (tests) has no stacking and says so on every call
    }
    w.activateWindow();
    if (impl_->hooks.activate) {
        impl_->hooks.activate(w.winId());
    }
    impl_->field->setFocus(Qt::OtherFocusReason);
}

void QtLauncherWindow::runShowAnimation(const WindowAnimations::Zoom& zoom) {
    impl_->contentAwaitsZoom = false;
    impl_->contentGone = false;
    impl_->contentImage = {};
    impl_->zoom = Impl::Zoom{zoom, {}, false};
    impl_->zoom->clock.start();
    impl_->renderContentSnapshot();
    impl_->startFrames();
}

void QtLauncherWindow::runHideAnimation(const WindowAnimations::Zoom& zoom) {
    impl_->contentAwaitsZoom = false;
    impl_->zoom = Impl::Zoom{zoom, {}, true};
    impl_->zoom->clock.start();
    impl_->renderContentSnapshot();
    impl_->startFrames();
}

void QtLauncherWindow::close() {
    // The controller has decided: hide without asking it again through closeEvent.
    impl_->widget->hide();
    impl_->zoom.reset();
}

void QtLauncherWindow::orderOut() {
    impl_->widget->hide();
    impl_->zoom.reset();
}

void QtLauncherWindow::setFullScreenLevel(bool fullScreen) {
    if (impl_->hooks.setLevel) {
        impl_->hooks.setLevel(impl_->widget->winId(), fullScreen);
    }
}

bool QtLauncherWindow::applicationHasOtherKeyWindow() const {
    return impl_->hooks.otherWindowIsKey && impl_->hooks.otherWindowIsKey();
}

// PageMotionView

void QtLauncherWindow::setMovedViewOffset(double x) {
    impl_->spring.reset();
    impl_->movedOffset = x;
    impl_->widget->update();
}

void QtLauncherWindow::resetMovedView() {
    impl_->spring.reset();
    impl_->movedOffset = 0;
    impl_->widget->update();
}

void QtLauncherWindow::springBackMovedView(const Animation& motion) {
    impl_->spring = Impl::Spring{motion, {}};
    impl_->spring->clock.start();
    impl_->movedOffset = motion.to;
    impl_->startFrames();
}

double QtLauncherWindow::movedViewPresentationOffset() const { return impl_->currentMovedOffset(); }

bool QtLauncherWindow::runPageTransition(int transitionId, int direction, double liveOffset, Duration duration) {
    if (!impl_->widget->isVisible()) {
        return false;
    }
    if (impl_->transition && impl_->session) {
        // A transition replaced before its end still reports its end, after this call returns.
        const int previous = impl_->transition->id;
        QPointer<QWidget> guard(impl_->widget.get());
        QTimer::singleShot(0, impl_->widget.get(), [this, guard, previous] {
            if (guard && impl_->session) {
                impl_->session->pageTransitionDidComplete(previous);
            }
        });
    }
    impl_->spring.reset();
    impl_->movedOffset = 0;
    impl_->transition = Impl::Transition{
        transitionId,
        LauncherAnimations::pageTransition(direction, liveOffset, impl_->gridFrame().size.width, impl_->pixelRatio(),
                                           duration),
        duration,
        {}};
    impl_->transition->clock.start();
    impl_->renderGridIfNeeded();
    impl_->startFrames();
    return true;
}

// LauncherView

void QtLauncherWindow::reloadGrid(const RudidiveItem::List& items) {
    // The page on screen becomes the outgoing picture a page transition slides away.
    if (impl_->widget->isVisible() && impl_->gridPresented && !impl_->transition) {
        impl_->renderGridIfNeeded();
        std::swap(impl_->outgoingImage, impl_->gridImage);
        impl_->gridPresented = false;
    }
    impl_->selection.reset();
    impl_->hiddenCell.reset();
    impl_->cellMotion.reset();
    impl_->setCells(items);
    impl_->warmPages();
    impl_->widget->update();
}

void QtLauncherWindow::showSelection(std::optional<int> index) {
    if (impl_->selection != index) {
        impl_->selection = index;
        impl_->gridDirty = true;
        impl_->widget->update();
    }
}

void QtLauncherWindow::showPageControl(int numberOfPages, int currentPage) {
    impl_->numberOfPages = numberOfPages;
    impl_->currentPage = currentPage;
    impl_->widget->update();
}

void QtLauncherWindow::showSearchText(const QString& text) {
    if (impl_->field->text() != text) {
        impl_->field->setText(text);
    }
}

void QtLauncherWindow::showSearchFieldFocused(bool focused) {
    if (focused) {
        impl_->field->setFocus(Qt::OtherFocusReason);
        impl_->field->deselect();
        impl_->field->setCursorPosition(static_cast<int>(impl_->field->text().size()));
    } else {
        impl_->widget->setFocus(Qt::OtherFocusReason);
    }
}

void QtLauncherWindow::showEditMode(bool wiggling) {
    if (wiggling == impl_->wiggling) {
        return;
    }
    impl_->wiggling = wiggling;
    impl_->gridDirty = true;
    if (wiggling) {
        impl_->wiggleClock.start();
        impl_->startFrames();
    } else {
        impl_->widget->update();
    }
}

void QtLauncherWindow::applyFlowLayout(grid::GridKind kind, const grid::FlowLayoutParams& params) {
    (kind == grid::GridKind::folder ? impl_->folderParams : impl_->mainParams) = params;
    impl_->gridDirty = true;
    // Icon sizes follow the layout: the cells ask for icons at the new size.
    RudidiveItem::List items;
    for (const auto& cell : impl_->cells) {
        items.push_back(cell.item);
    }
    impl_->setCells(items);
    impl_->warmPages();
    impl_->widget->update();
}

void QtLauncherWindow::showItemMenu(const ItemMenu& menu) {
    if (impl_->itemMenu) {
        impl_->itemMenu->close();
        impl_->itemMenu->deleteLater();
    }
    auto* popup = new QMenu(impl_->widget.get());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setStyleSheet(impl_->settingsMenu->styleSheet());
    popup->setAttribute(Qt::WA_TranslucentBackground);
    popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    for (const ItemMenu::Entry& entry : menu.entries) {
        if (entry.action == ItemMenu::Action::separator) {
            popup->addSeparator();
            continue;
        }
        const ItemMenu::Action action = entry.action;
        QObject::connect(popup->addAction(entry.title), &QAction::triggered, popup, [this, action] {
            if (impl_->session) {
                impl_->session->launcher().chooseItemMenuAction(action);
            }
        });
    }
    impl_->itemMenu = popup;
    const Rect cell = impl_->geometry().frameOfItem(menu.index).offsetBy(impl_->gridFrame().minX(), impl_->gridFrame().minY());
    const QRectF icon = impl_->iconRect(cell);
    popup->popup(impl_->widget->mapToGlobal(icon.topRight().toPoint()));
}

void QtLauncherWindow::showFolder(const std::optional<RudidiveItem>& folder) {
    impl_->folder = folder;
    impl_->folderTitle = folder && folder->title() ? *folder->title() : QString();
    impl_->folderPanelVisible = folder.has_value();
    impl_->gridDirty = true;
    impl_->outgoingImage = {};
    impl_->widget->update();
}

// ItemDragView

void QtLauncherWindow::moveGridItem(int from, int to, const std::optional<Animation>& motion) {
    auto& cells = impl_->cells;
    const int count = static_cast<int>(cells.size());
    if (from < 0 || from >= count || to < 0 || to >= count) {
        // The cells no longer match what the launcher shows: take its items again.
        if (impl_->session) {
            impl_->setCells(impl_->session->launcher().filteredItems());
        }
        impl_->widget->update();
        return;
    }
    std::vector<std::optional<int>> previous(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        previous[static_cast<std::size_t>(i)] = i;
    }
    auto moveOne = [from, to](auto& list) {
        auto value = std::move(list[static_cast<std::size_t>(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(value));
    };
    moveOne(cells);
    moveOne(previous);
    if (impl_->selection == from) {
        impl_->selection = to;
    }
    if (motion) {
        impl_->cellMotion = Impl::CellMotion{std::move(previous), *motion, {}};
        impl_->cellMotion->clock.start();
        impl_->startFrames();
    }
    impl_->gridDirty = true;
    impl_->widget->update();
}

void QtLauncherWindow::insertGridItem(int at, const std::optional<Animation>& motion) {
    if (!impl_->session) {
        return;
    }
    const auto& items = impl_->session->launcher().filteredItems();
    const int oldCount = static_cast<int>(impl_->cells.size());
    if (at < 0 || at >= static_cast<int>(items.size()) || static_cast<int>(items.size()) != oldCount + 1) {
        impl_->setCells(items);
        impl_->widget->update();
        return;
    }
    impl_->cells.insert(impl_->cells.begin() + at, impl_->makeCell(items[static_cast<std::size_t>(at)]));
    if (motion) {
        std::vector<std::optional<int>> previous;
        for (int i = 0; i < oldCount + 1; ++i) {
            previous.push_back(i < at ? std::optional<int>(i) : i == at ? std::nullopt : std::optional<int>(i - 1));
        }
        impl_->cellMotion = Impl::CellMotion{std::move(previous), *motion, {}};
        impl_->cellMotion->clock.start();
        impl_->startFrames();
    }
    impl_->gridDirty = true;
    impl_->widget->update();
}

void QtLauncherWindow::showDragImage(const std::optional<RudidiveItem>& item) {
    impl_->dragImageItem = item;
    impl_->widget->update();
}

void QtLauncherWindow::showHiddenCell(std::optional<int> index) {
    impl_->hiddenCell = index;
    impl_->gridDirty = true;
    impl_->widget->update();
}

void QtLauncherWindow::showCreationBubble(int, BubblePhase, Duration) {
    // The bubble is drawn with the folder work; the grid stays as it is meanwhile.
}

// FolderPanelView

void QtLauncherWindow::showFolderPanelStep(Step step, std::optional<Rect>) {
    impl_->folderPanelVisible = step != Step::hidden && impl_->folder.has_value();
    impl_->widget->update();
}

void QtLauncherWindow::showFolderTitle(const QString& title) {
    impl_->folderTitle = title;
    impl_->widget->update();
}

}  // namespace tb
