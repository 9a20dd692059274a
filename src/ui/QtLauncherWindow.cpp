#include "ui/QtLauncherWindow.h"

#include "app/LauncherSession.h"
#include "arranging/ArrangingAnimations.h"
#include "base/MemoryPages.h"
#include "base/Queue.h"
#include "base/Text.h"
#include "imaging/FolderIcon.h"
#include "imaging/IconStore.h"
#include "imaging/ImageReserve.h"
#include "imaging/Wallpaper.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/ItemActions.h"
#include "launcher/ItemIcon.h"
#include "launcher/LauncherAnimations.h"
#include "launcher/LauncherRootLayout.h"
#include "launcher/PageIndicatorGeometry.h"
#include "platform/Workspace.h"
#include "ui/FrameLog.h"
#include "ui/LauncherPainting.h"

#include <QApplication>
#include <QBackingStore>
#include <QPaintEngine>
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
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include <time.h>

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

QRectF toQt(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
Point fromQt(const QPointF& p) {
    return {p.x(), p.y()};
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

Duration elapsedOf(const QElapsedTimer& timer) {
    return Duration(timer.nsecsElapsed());
}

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

constexpr int kTitlePixelSize = 15;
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

// The launcher's menus: dark, rounded. The rounded shape is also a window mask, so the corners
// stay clear without a compositor too.
class RoundedMenu final : public QMenu {
public:
    explicit RoundedMenu(QWidget* parent) : QMenu(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        setStyleSheet(
            QStringLiteral("QMenu { background: rgba(28, 30, 36, 240); border: 1px solid rgba(255, 255, 255, 40);"
                           " border-radius: 10px; padding: 6px 0px; color: white; font-size: 14px; }"
                           "QMenu::item { padding: 6px 22px; margin: 0px 6px; border-radius: 6px; }"
                           "QMenu::item:selected { background: rgba(255, 255, 255, 38); }"
                           "QMenu::item:disabled { color: rgba(255, 255, 255, 90); }"
                           "QMenu::separator { height: 1px; background: rgba(255, 255, 255, 40); margin: 5px 12px; }"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QMenu::resizeEvent(event);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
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
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QtLauncherWindow::Impl& impl_;
};

struct QtLauncherWindow::Impl {
    Impl(IconStore& icons, Workspace& workspace, Hooks hooks);

    // One cell's look, kept while its item stays in the cell.
    struct Cell {
        RudidiveItem item;
        ItemIcon icon;
        QStringList iconKeys;  // the store keys the cell's picture is made from
        QImage title;          // rendered once per text and width
        double titleWidth = 0;
        bool realIconPainted = false;
        // The icon as drawn, kept while it is final: the wiggle turns this picture every frame
        // instead of drawing the icon again.
        QImage iconPicture;
        // The wiggle's poses of that picture, turned and swayed once each, made as the wiggle
        // first needs them: a frame then only copies one.
        std::vector<QImage> wigglePoses;
    };
    // Poses across the wiggle's swing: steps of under half a degree, too fine to see as steps.
    static constexpr int kWigglePoses = 11;
    static constexpr double kWiggleMargin = 4;  // points around the icon the poses may reach
    enum class PressTarget { none, grid, background };

    // --- state drawn ---------------------------------------------------------------------------
    IconStore& icons;
    Workspace& workspace;
    Hooks hooks;
    LookupOnlyQueue lookupQueue;
    ItemActions lookups;
    LauncherSession* session = nullptr;

    std::unique_ptr<LauncherSurface> widget;
    // The window's backing store is mapped on a thread of its own while the window manager maps
    // the window, so the first frame's drawing does not fault its pages in one by one. Joined
    // before the buffer can go: at the end of the frame, on a resize or a hide, before another
    // warming, and before the widget.
    std::jthread backingStoreWarmer;
    const void* warmedBackingStore = nullptr;
    void warmBackingStore();
    void finishWarmingBackingStore() {
        if (backingStoreWarmer.joinable()) {
            backingStoreWarmer.join();
        }
    }
    SearchLineEdit* field = nullptr;
    // The open folder's name, edited in place on the panel's header.
    QLineEdit* titleField = nullptr;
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
    QString folderTitle;
    // The open folder's panel through its steps, timed as the arranging logic says.
    struct Panel {
        FolderPanelView::Step step = FolderPanelView::Step::hidden;
        std::optional<Rect> rect;  // grown from or shrunk into
        QElapsedTimer clock;       // since present or dismiss
        std::optional<QElapsedTimer> headerClock;
        std::optional<QElapsedTimer> gridClock;
        QImage gridSnapshot;  // the folder's grid while the panel is dismissed
    };
    Panel panel;
    // The launcher's chrome (field, button, main grid, page dots) fades around an open folder.
    struct Fade {
        Animation motion;
        QElapsedTimer clock;
    };
    std::optional<Fade> chromeFade;
    QImage mainGridSnapshot;  // the main grid as it was when the folder opened
    struct Bubble {
        int cell = 0;
        ItemDragView::BubblePhase phase = ItemDragView::BubblePhase::grow;
        double startScale = 1;
        double startOpacity = 0;
        QElapsedTimer clock;
    };
    std::optional<Bubble> bubble;
    bool wiggling = false;
    QElapsedTimer wiggleClock;
    std::optional<RudidiveItem> dragImageItem;
    QImage dragImage;
    bool dragImageComplete = false;  // its icon had loaded when it was drawn
    QPointF pointer;
    bool menuHovered = false;
    // An item drag runs from the window's own pointer input: the window holds the pointer until
    // it ends, and tells the launcher once each time the pointer leaves the open folder's grid.
    bool pointerGrabbed = false;
    bool pointerInFolderGrid = false;
    // X sends no motion while the pointer is still: when the grid under a carried item changes,
    // the window tells the launcher where the pointer rests, once per turn of the event loop.
    bool dragRestPending = false;
    void reportDragRestLater();
    QImage menuButtonImage;  // the edit-mode button every cell shows, drawn once
    // The selection's highlight, drawn once for the size and kind of grid it was last drawn in.
    QImage selectionImage;
    QSizeF selectionImageSize;
    bool selectionImageForFolder = false;

    // Cached pixels: the scaled wallpaper, the shown grid, the outgoing page, the content for zooms.
    // The full-size ones are made after the first frame of a show (touching a new full-screen
    // buffer costs tens of milliseconds in page faults) and kept, so a later show reuses them.
    QImage blurredWallpaper;
    qint64 wallpaperSourceKey = 0;  // the picture `blurredWallpaper` was darkened from
    QImage scaledWallpaper;
    bool scaledWallpaperStale = true;
    // The scaled copy is of the current picture at the window's size and density.
    [[nodiscard]] bool scaledWallpaperFits() const {
        return !scaledWallpaperStale && scaledWallpaper.size() == rootPixels() &&
               scaledWallpaper.devicePixelRatio() == pixelRatio();
    }
    // What the window's buffer holds after frames that painted nothing but the wallpaper over all
    // of it: the picture, the window's size and density, and the buffer. The zoom-in's first frame
    // draws its content straight onto that instead of painting a screenful of wallpaper again.
    struct BareWallpaper {
        qint64 picture = 0;
        QSize size;
        double ratio = 1;
        const void* buffer = nullptr;
        bool operator==(const BareWallpaper&) const = default;
    };
    std::optional<BareWallpaper> bufferHoldsBareWallpaper;
    // What a frame painted by `painter` would leave in the buffer; no buffer when it paints elsewhere.
    [[nodiscard]] BareWallpaper bareWallpaper(const QPainter& painter) const;
    // The window's buffer as an image (the xcb and offscreen platforms' backing stores), else none.
    [[nodiscard]] const QImage* backingImage() const;
    // The scaled copy is drawn on a worker; frames until it is back draw the small picture.
    int scalingRequest = 0;
    bool scaling = false;
    // The grid's picture, made and touched on a worker while the window shows.
    ImageReserve gridReserve;
    // On screen before the launcher asked for it (a start that shows it at once): nothing but the
    // wallpaper until the launcher's own show.
    bool presentedEarly = false;
    bool awaitingFirstFrame = false;  // shown; the first frame draws nothing but the wallpaper
    // The screen the wallpaper was last asked for; a later show there asks again only after its
    // first frame (finding the desktop's picture reads it from the X server or the settings).
    QRect wallpaperScreen;
    std::optional<QRect> wallpaperCheck;
    QImage gridImage;
    QImage outgoingImage;
    // The page a reload took off the screen while the grid's picture was out of date: drawn into
    // the outgoing picture only if a page transition comes to slide it away (a search's results
    // replace it in place, and need no picture of it).
    struct OutgoingPage {
        std::vector<Cell> cells;
        std::optional<int> selection;
        std::optional<int> hiddenCell;
        std::optional<int> pressedCell;
    };
    std::optional<OutgoingPage> outgoingPage;
    void drawOutgoingPage();
    // Makes `picture` a transparent picture of the grid's size.
    void clearGridPicture(QImage& picture);
    // The folder panel's glass with its shadow, drawn once per size: every frame of the panel's
    // coming and going scales this picture instead of filling its shadow rings again.
    QImage panelPicture;
    bool gridDirty = true;
    // The grid picture reached the screen since the last reload: only then is it the page a
    // following transition slides away (a page reloaded twice before a frame keeps the first).
    bool gridPresented = false;
    QHash<QString, QImage> folderPictures;
    QHash<QString, QImage> titleCache;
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
    bool paintingFieldInContent = false;
    // The search field as the zooms draw it, kept until its text, selection or size changes.
    QImage searchFieldImage;
    bool searchFieldStale = true;
    [[nodiscard]] const QImage& searchFieldPicture();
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

    QMetaObject::Connection screenGeometry;
    QPointer<QWindow> followedWindow;
    double lastPixelRatio = 0;

    PressTarget pressTarget = PressTarget::none;
    std::optional<int> pressedCell;
    bool optionHeld = false;
    std::vector<double> frameMilliseconds;
    bool recordFrames = false;
    // Titles are drawn on a thread of their own at normal priority, one page's worth per task in
    // the order asked. Text drawing shares the font files' locks with the main thread's: at idle
    // priority a preempted worker would hold a lock the frame waits for.
    QThreadPool titlePool;
    QSet<QString> titlesInFlight;  // keys handed to the title thread and not back yet
    bool titleThreadReady = false;  // its fonts loaded, or being loaded
    // When the icons and titles of the pages beside the shown one are made: after the zoom-in,
    // or after the frame that shows a new page, so they never slow the frame that matters.
    enum class NeighboursWait { none, opening, frame };
    NeighboursWait neighboursWait = NeighboursWait::none;
    // Between a show and its zoom-in the picture does not change: the window's repaints wait.
    bool holdingFrames = false;
    bool frameHeld = false;
    // The wallpaper's screen-sized copy and the grid's picture, made on workers, wait for the
    // zoom-in's first frame: their page faults would slow it on a machine with few cores.
    bool buffersWaitForContent = false;
    // Titles asked for before the zoom-in has begun are drawn once its first frame is on screen:
    // on a machine with few cores the title thread would take the processor from that frame and
    // from the X server showing it. The zoom starts from nothing visible and leaves a title still
    // on its way for a later frame, so nobody sees them come a frame or two later.
    std::vector<std::function<void()>> titlesWaitingForContent;
    void startWaitingTitles() {
        for (auto& task : std::exchange(titlesWaitingForContent, {})) {
            titlePool.start(std::move(task));
        }
    }
    // Once a first frame is on screen: the title thread loads its fonts with a first title,
    // before the content needs them.
    void prepareForContent() {
        if (!titleThreadReady) {
            titleThreadReady = true;
            titlePool.start([font = QApplication::font()] {
                (void)paint::renderTitle(uiText("Untitled"), 100, 1, kTitlePixelSize, font);
            });
        }
    }
    void releaseHeldFrames() {
        holdingFrames = false;
        if (std::exchange(frameHeld, false)) {
            QCoreApplication::postEvent(widget.get(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }
    // The wallpaper's screen-sized copy is made on a thread that gets the processor only when
    // nothing else wants it: nothing waits for it, and on a machine with few cores it would
    // otherwise slow the frame being painted and the icons being loaded. The pools last, so their
    // threads end before the rest goes.
    QThreadPool backgroundPool;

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
        // A hidden window keeps its timed work (a transition still reports its end) but not the wiggle.
        return zoom || transition || spring || cellMotion || (wiggling && widget->isVisible()) || panelAnimating() ||
               (chromeFade && elapsedOf(chromeFade->clock) < *chromeFade->motion.endTime()) || bubbleAnimating();
    }
    [[nodiscard]] bool bubbleAnimating() const {
        if (!bubble) {
            return false;
        }
        switch (bubble->phase) {
            case ItemDragView::BubblePhase::grow:
                return elapsedOf(bubble->clock) < *ArrangingAnimations::kBubbleGrow.scale.endTime();
            case ItemDragView::BubblePhase::hold:
                return false;  // a still picture until the next phase
            case ItemDragView::BubblePhase::fade:
            case ItemDragView::BubblePhase::cancel:
                return true;  // until it has gone
        }
        return false;
    }
    [[nodiscard]] bool panelAnimating() const;
    [[nodiscard]] double chromeOpacity() const {
        return chromeFade ? std::clamp(chromeFade->motion.valueAt(elapsedOf(chromeFade->clock)), 0.0, 1.0) : 1.0;
    }
    [[nodiscard]] QRectF panelFrame() const { return toQt(layout().folderPanel); }
    // How far the panel's shadow reaches beyond its frame (points).
    static constexpr double kPanelShadowReach = 24;
    const QImage& folderPanelPicture(const QRectF& frame);
    [[nodiscard]] QRectF panelTitleRect() const { return toQt(layout().folderTitle); }
    [[nodiscard]] bool dragRunning() const { return session && session->state().isDragSessionActive(); }
    [[nodiscard]] QRectF dragImageRect() const;
    [[nodiscard]] static QRectF menuButtonRect(const QRectF& cellFrame) {
        return {cellFrame.left() + 4, cellFrame.top() + 4, 32, 32};
    }
    [[nodiscard]] std::optional<int> menuButtonAt(Point location) const;
    [[nodiscard]] std::pair<double, double> bubbleScaleAndOpacity() const;

    void buildWidgets();
    void layoutChildren();
    void setCells(const RudidiveItem::List& items);
    [[nodiscard]] Cell makeCell(const RudidiveItem& item) const;
    void warmIcons(const std::vector<ItemIcon>& looks, IconStore::Priority priority);
    void warmPages();
    void warmNeighbours();
    void prepareItems(const RudidiveItem::List& items);
    [[nodiscard]] QImage titleImage(const QString& text, double width);
    [[nodiscard]] static QString titleKey(const QString& text, double width, double ratio);
    void keepTitle(const QString& key, const QImage& title);
    void drawTitlesInBackground(const QStringList& titles);
    // The selection's highlight behind an icon drawn at `icon`.
    void drawSelectionAround(QPainter& painter, const QRectF& icon);
    [[nodiscard]] double titleWidth() const;
    [[nodiscard]] static QString titleText(const RudidiveItem& item);
    void iconArrived(const QString& key);
    // Frames from now until every motion has ended; the first repaints the whole window unless
    // the motion stays inside the grid.
    void startFrames(bool wholeWindow = true);
    [[nodiscard]] QRect gridDirtyRect() const { return toQt(gridClip()).toAlignedRect().adjusted(-2, -2, 2, 2); }
    // Repaints what shows the cells: the grid's area, or the window while a carried item or an
    // open folder may be drawn anywhere.
    void updateCells() {
        if (dragImageItem || showingFolder() || panel.step != FolderPanelView::Step::hidden) {
            widget->update();
        } else {
            widget->update(gridDirtyRect());
        }
    }
    // Whether the grid's picture shows the cells as they are, at the grid's size and density.
    [[nodiscard]] bool gridPictureCurrent() const {
        return !gridDirty && gridImage.size() == gridPixels() && gridImage.devicePixelRatio() == pixelRatio();
    }
    // While only the wiggle moves: the icons with their sway and their menu buttons, no more.
    [[nodiscard]] QRegion wiggleDirtyRegion() const;
    [[nodiscard]] bool onlyWiggling() const {
        return wiggling && !zoom && !transition && !spring && !cellMotion && !bubbleAnimating() && !panelAnimating() &&
               !chromeFade && !contentGone;
    }
    void tick();
    [[nodiscard]] std::pair<int, int> paintedIcons() const;
    void requestWallpaper(const QRect& screen);
    void takeWallpaper(const QImage& picture, bool blurred);
    [[nodiscard]] QSize rootPixels() const;
    [[nodiscard]] QSize gridPixels() const;
    void scaleWallpaperInBackground();
    void putOnScreen(QScreen* screen, bool activate = true);
    void afterFirstFrame();

    // Painting.
    // Paints the frame; `region` is the part of the window being painted.
    void paint(QPainter& painter, const QRegion& region);
    void paintWallpaper(QPainter& painter);
    void paintContent(QPainter& painter, bool withField);
    void paintGridArea(QPainter& painter);
    void paintGrid(QPainter& painter, bool live);
    void paintCell(QPainter& painter, Cell& cell, int index, const QRectF& frame, bool live);
    void paintCellIcon(QPainter& painter, Cell& cell, const QRectF& rect);
    void paintPageDots(QPainter& painter);
    void paintFolderPanel(QPainter& painter);
    void paintBubble(QPainter& painter);
    void paintDragImage(QPainter& painter);
    void renderGridIfNeeded();
    void reserveGridPicture();
    void paintZoomedContent(QPainter& painter);
    // Device pixels for a size in points, at least one each way.
    [[nodiscard]] QSize pixelsFor(QSizeF points) const;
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
    void followScreen(QScreen* screen);
    void placeTitleField();
    void endPointerGrab();
    void cancelDragFromWindow();
    [[nodiscard]] QImage& cellIconPicture(Cell& cell, const QRectF& icon);
    [[nodiscard]] const QImage& wigglePose(Cell& cell, const QRectF& icon, int index, int pose);
    [[nodiscard]] const QImage& menuButtonPicture();
};

// --- construction ------------------------------------------------------------------------------

QtLauncherWindow::Impl::Impl(IconStore& icons, Workspace& workspace, Hooks hooks)
    : icons(icons),
      workspace(workspace),
      hooks(std::move(hooks)),
      lookups(
          workspace, lookupQueue, [](const QString&) {}, [] {}) {
    titlePool.setObjectName(QStringLiteral("LauncherTitles"));
    titlePool.setMaxThreadCount(1);
    // The thread is kept, and the fonts it loaded with it.
    titlePool.setExpiryTimeout(-1);
    backgroundPool.setObjectName(QStringLiteral("LauncherDrawing"));
    backgroundPool.setMaxThreadCount(1);
    backgroundPool.setThreadPriority(QThread::IdlePriority);
}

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
    QFont font = field->font();
    font.setPixelSize(18);
    field->setFont(font);
    field->setPlaceholderText(uiText("Search"));
    field->setAccessibleName(uiText("Search"));
    widget->setAccessibleName(uiText("Applications"));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
    palette.setColor(QPalette::Highlight, QColor(255, 255, 255, 70));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field->setPalette(palette);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"));
    field->isQuiet = [this] {
        return !paintingFieldInContent &&
               (zoom || contentAwaitsZoom || contentGone || showingFolder() || chromeOpacity() < 1);
    };
    field->installEventFilter(widget.get());
    QObject::connect(field, &QLineEdit::textChanged, widget.get(), [this] { searchFieldStale = true; });
    QObject::connect(field, &QLineEdit::selectionChanged, widget.get(), [this] { searchFieldStale = true; });
    QObject::connect(field, &QLineEdit::textEdited, widget.get(), [this](const QString& text) {
        if (session) {
            session->launcher().searchFieldTextChanged(text);
        }
    });

    titleField = new QLineEdit(widget.get());
    titleField->setFrame(false);
    titleField->setAlignment(Qt::AlignCenter);
    titleField->setAccessibleName(uiText("Folder Name"));
    QFont titleFont = titleField->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    titleField->setFont(titleFont);
    titleField->setPalette(palette);
    titleField->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"
                       "QLineEdit:focus { background: rgba(255, 255, 255, 28);"
                       " border-radius: 8px; }"));
    titleField->hide();
    titleField->installEventFilter(widget.get());
    // Return and the field losing the keyboard both end the editing; the launcher decides what
    // the new name is (an empty one keeps the old).
    QObject::connect(titleField, &QLineEdit::editingFinished, widget.get(), [this] {
        if (session && showingFolder()) {
            session->arranging().folderTitleEditingEnded(titleField->text());
        }
        if (titleField->hasFocus()) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    });

    settingsMenu = new RoundedMenu(widget.get());
    QObject::connect(settingsMenu, &QMenu::aboutToHide, widget.get(),
                     [this] { widget->update(toQt(layout().menuContainer).toAlignedRect().adjusted(-2, -2, 2, 2)); });
    using Action = LauncherViewController::SettingsMenuAction;
    const auto choose = [this](Action action) {
        return [this, action] {
            if (session) {
                session->launcher().chooseSettingsMenuAction(action);
            }
        };
    };
    QObject::connect(settingsMenu->addAction(uiText("Settings")), &QAction::triggered, widget.get(),
                     choose(Action::settings));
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
    field->setGeometry(
        QRectF(search.minX() + kMagnifierBox, search.minY(), search.size.width - kMagnifierBox - 14, search.size.height)
            .toAlignedRect());
}

void QtLauncherWindow::Impl::placeTitleField() {
    // The line edit stands on the panel once it is still; while it moves, the panel paints the
    // name itself, scaled and faded with it.
    const bool still = showingFolder() && panel.step == FolderPanelView::Step::present && !panelAnimating() && !zoom &&
                       !contentAwaitsZoom && !contentGone;
    if (still) {
        const QRect place = panelTitleRect().toAlignedRect();
        if (titleField->geometry() != place) {
            titleField->setGeometry(place);
        }
        if (!titleField->hasFocus() && titleField->text() != folderTitle) {
            titleField->setText(folderTitle);
        }
    }
    if (titleField->isVisible() != still) {
        if (!still && titleField->hasFocus()) {
            widget->setFocus(Qt::OtherFocusReason);
        }
        titleField->setVisible(still);
        widget->update(panelTitleRect().toAlignedRect().adjusted(-4, -4, 4, 4));
    }
}

QRegion QtLauncherWindow::Impl::wiggleDirtyRegion() const {
    const FlowLayoutGeometry shape = geometry();
    const Rect grid = gridFrame();
    const QPointF origin(grid.minX() + currentMovedOffset(), grid.minY());
    const QRect clip = toQt(gridClip()).toAlignedRect();
    QRegion region;
    for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
        const QRectF cell = toQt(shape.frameOfItem(index)).translated(origin);
        // The sway is under a point, the rocking adds a little at the corners.
        const QRectF icon = iconRect({{cell.x(), cell.y()}, {cell.width(), cell.height()}}).adjusted(-4, -4, 4, 4);
        region += icon.united(menuButtonRect(cell)).toAlignedRect() & clip;
    }
    return region;
}

std::optional<int> QtLauncherWindow::Impl::menuButtonAt(Point location) const {
    if (!wiggling || !gridClip().contains(location)) {
        return std::nullopt;
    }
    const Point inGrid = location - gridFrame().origin;
    const FlowLayoutGeometry shape = geometry();
    const auto cell = shape.itemAt(inGrid, static_cast<int>(cells.size()));
    if (!cell || cells[static_cast<std::size_t>(*cell)].icon.look == ItemIcon::Look::placeholder ||
        hiddenCell == cell) {
        return std::nullopt;
    }
    const QRectF button = menuButtonRect(toQt(shape.frameOfItem(*cell)));
    return button.contains(QPointF(inGrid.x, inGrid.y)) ? cell : std::nullopt;
}

QRectF QtLauncherWindow::Impl::iconRect(const Rect& cellFrame) const {
    return toQt(grid::iconFrameInCell(cellFrame));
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
    Cell cell{item, itemIcon(item, lookups, workspace), {}, {}, 0, false, {}, {}};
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

void QtLauncherWindow::Impl::prepareItems(const RudidiveItem::List& items) {
    QStringList sources;
    QStringList titles;
    for (const RudidiveItem& item : items) {
        const ItemIcon look = itemIcon(item, lookups, workspace);
        if (look.look == ItemIcon::Look::application && !look.source.isEmpty()) {
            sources << look.source;
        }
        titles << titleText(item);
    }
    icons.warm(sources, iconPixels(), IconStore::Priority::visible);
    drawTitlesInBackground(titles);
}

void QtLauncherWindow::Impl::warmIcons(const std::vector<ItemIcon>& looks, IconStore::Priority priority) {
    // Icons at the size a cell draws them, folder tiles at the tile size.
    const int pixels = iconPixels();
    QStringList whole;
    QStringList tiles;
    for (const ItemIcon& look : looks) {
        if (look.look == ItemIcon::Look::application && !look.source.isEmpty()) {
            whole << look.source;
        }
        for (const QString& source : look.folderSources) {
            if (!source.isEmpty()) {
                tiles << source;
            }
        }
    }
    icons.warm(whole, pixels, priority);
    if (!tiles.isEmpty()) {
        icons.warm(tiles, folderTileSize(pixels), priority);
    }
}

void QtLauncherWindow::Impl::warmPages() {
    if (!session) {
        return;
    }
    std::vector<ItemIcon> shown;
    for (const Cell& cell : cells) {
        shown.push_back(cell.icon);
    }
    warmIcons(shown, IconStore::Priority::visible);
    // While the launcher opens, its icons and titles have the processor to themselves: on a
    // machine with few cores the neighbours' would slow the frames that bring them in. Theirs are
    // made once the zoom-in has ended.
    const bool opening = !widget->isVisible() || contentAwaitsZoom || (zoom && !zoom->hiding);
    if (opening) {
        QStringList shownTitles;
        for (const Cell& cell : cells) {
            shownTitles << titleText(cell.item);
        }
        drawTitlesInBackground(shownTitles);
        neighboursWait = NeighboursWait::opening;
        return;
    }
    // Otherwise they wait for the frame that shows this page (a search's results, a page turn).
    neighboursWait = NeighboursWait::frame;
}

void QtLauncherWindow::Impl::warmNeighbours() {
    neighboursWait = NeighboursWait::none;
    if (!session) {
        return;
    }
    const auto& pages = session->launcher().displayedPages();
    const int current = session->launcher().displayedPageIndex();
    for (const int neighbour : {current - 1, current + 1}) {
        if (neighbour >= 0 && neighbour < static_cast<int>(pages.size())) {
            std::vector<ItemIcon> looks;
            for (const RudidiveItem& item : pages[static_cast<std::size_t>(neighbour)]) {
                looks.push_back(itemIcon(item, lookups, workspace));
            }
            warmIcons(looks, IconStore::Priority::background);
        }
    }
    // The neighbours' titles are drawn in the background, so a page change only copies them.
    QStringList titles;
    for (const int neighbour : {current - 1, current + 1}) {
        if (neighbour >= 0 && neighbour < static_cast<int>(pages.size())) {
            for (const RudidiveItem& item : pages[static_cast<std::size_t>(neighbour)]) {
                titles << titleText(item);
            }
        }
    }
    drawTitlesInBackground(titles);
}

void QtLauncherWindow::Impl::iconArrived(const QString& key) {
    // Only cells whose item now uses this icon are drawn again; a late icon for an item that
    // left its cell finds no cell.
    bool affected = false;
    for (Cell& cell : cells) {
        if (cell.iconKeys.contains(key)) {
            affected = true;
            cell.iconPicture = {};  // a theme reload may bring another picture for a loaded icon
        }
        if (cell.icon.look == ItemIcon::Look::folder) {
            affected = true;  // folder tiles are small icons of their own size
        }
    }
    if (dragImageItem && !dragImageComplete) {
        dragImage = {};
        affected = true;
    }
    if (affected) {
        gridDirty = true;
        updateCells();
    }
}

// --- frames ------------------------------------------------------------------------------------

void QtLauncherWindow::Impl::startFrames(bool wholeWindow) {
    if (!frameTimer.isActive()) {
        const QScreen* screen = widget->screen();
        const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
        frameTimer.start(std::max(1, static_cast<int>(1000.0 / rate)));
    }
    if (wholeWindow) {
        widget->update();
    } else {
        widget->update(gridDirtyRect());
    }
}

void QtLauncherWindow::Impl::tick() {
    if (FrameLog* log = FrameLog::instance()) {
        log->beginFrame();
    }
    if (zoom && elapsedOf(zoom->clock) >= zoom->zoom.endTime()) {
        const bool hid = zoom->hiding;
        zoom.reset();
        contentGone = hid;
        if (!hid && neighboursWait == NeighboursWait::opening) {
            warmNeighbours();
        }
    }
    if (spring && elapsedOf(spring->clock) >= *spring->motion.endTime()) {
        movedOffset = spring->motion.to;
        spring.reset();
    }
    if (cellMotion && elapsedOf(cellMotion->clock) >= *cellMotion->motion.endTime()) {
        cellMotion.reset();
        gridDirty = true;
    }
    if (chromeFade && elapsedOf(chromeFade->clock) >= *chromeFade->motion.endTime() && chromeOpacity() >= 1) {
        chromeFade.reset();
    }
    if (bubble) {
        using Phase = ItemDragView::BubblePhase;
        const Duration t = elapsedOf(bubble->clock);
        if ((bubble->phase == Phase::fade && t >= *ArrangingAnimations::kBubbleFade.endTime()) ||
            (bubble->phase == Phase::cancel && t >= *ArrangingAnimations::bubbleCancel(1).endTime())) {
            bubble.reset();
        }
    }
    if (transition && elapsedOf(transition->clock) >= transition->duration) {
        const int id = transition->id;
        transition.reset();
        widget->update();
        if (FrameLog* log = FrameLog::instance()) {
            log->mark("transition-end");
        }
        if (session) {
            session->pageTransitionDidComplete(id);
        }
    }
    if (!animating()) {
        frameTimer.stop();
    }
    // Only the zooms change the whole window; every other motion stays inside the grid's clip,
    // so a frame copies just that much of the wallpaper.
    placeTitleField();
    if (zoom || contentGone || !frameTimer.isActive() || panelAnimating() || chromeFade) {
        widget->update();
    } else if (onlyWiggling()) {
        widget->update(wiggleDirtyRegion());
    } else {
        widget->update(gridDirtyRect());
    }
}

// --- wallpaper ---------------------------------------------------------------------------------

void QtLauncherWindow::Impl::requestWallpaper(const QRect& screen) {
    if (!hooks.wallpaper) {
        return;
    }
    const int request = ++wallpaperRequest;
    wallpaperScreen = screen;
    wallpaperCheck.reset();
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
            QImage result = wallpaper::blurWallpaper(picture);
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
    // Every show asks again and usually gets the same picture back: the scaled copy still holds.
    if (!blurredWallpaper.isNull() && picture.cacheKey() == wallpaperSourceKey) {
        return;
    }
    // Darkened once here, on the small picture, rather than over every screenful drawn from it.
    blurredWallpaper = paint::darkenedWallpaper(picture);
    wallpaperSourceKey = picture.cacheKey();
    scaledWallpaperStale = true;
    // A first frame draws the small picture anyway; the copy is made once it is on screen, or
    // once the zoom-in's first frame is.
    if (!awaitingFirstFrame && !buffersWaitForContent) {
        scaleWallpaperInBackground();
    }
    widget->update();
}

QSize QtLauncherWindow::Impl::rootPixels() const {
    const double ratio = pixelRatio();
    return {static_cast<int>(std::ceil(rootSize().width() * ratio)),
            static_cast<int>(std::ceil(rootSize().height() * ratio))};
}

QSize QtLauncherWindow::Impl::gridPixels() const {
    return pixelsFor(QSizeF(gridFrame().size.width, gridFrame().size.height));
}

void QtLauncherWindow::Impl::scaleWallpaperInBackground() {
    if (scaling || blurredWallpaper.isNull() || scaledWallpaperFits()) {
        return;
    }
    scaling = true;
    const int request = ++scalingRequest;
    const QSize pixels = rootPixels();
    const double ratio = pixelRatio();
    const QRectF target(QPointF(0, 0), QSizeF(rootSize()));
    // The buffer it has is painted into again when its size still fits, so a new picture costs no
    // new pages; frames draw the small picture meanwhile.
    QImage buffer = std::exchange(scaledWallpaper, QImage());
    QPointer<LauncherSurface> guard(widget.get());
    backgroundPool.start([this, guard, request, pixels, ratio, target, picture = blurredWallpaper,
                                          buffer = std::move(buffer)]() mutable {
        if (buffer.size() != pixels || buffer.devicePixelRatio() != ratio) {
            buffer = ImageReserve::cleared(pixels, QImage::Format_RGB32, ratio);
        }
        {
            // In bands: Qt would hand a full-screen drawing to its shared pool, at normal priority
            // and ahead of the pieces of the frames being painted meanwhile.
            QPainter painter(&buffer);
            paint::inBands(painter, target, [&] { paint::drawWallpaper(painter, picture, target); });
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, guard, request, picture, buffer = std::move(buffer)] {
                if (!guard || request != scalingRequest) {
                    return;
                }
                scaling = false;
                scaledWallpaper = buffer;
                if (FrameLog* log = FrameLog::instance()) {
                    log->mark("wallpaper-scaled");
                }
                // The same pixels the frames drew from the small picture: no repaint needed. A
                // picture or size that changed meanwhile is scaled again.
                scaledWallpaperStale = picture.cacheKey() != blurredWallpaper.cacheKey();
                scaleWallpaperInBackground();
            },
            Qt::QueuedConnection);
    });
}

void QtLauncherWindow::Impl::drawTitlesInBackground(const QStringList& titles) {
    // Drawn on the title thread, so neither a frame nor a keystroke waits for them. A title the
    // grid needs before it is back is drawn where it is needed (or, while the content zooms in,
    // a frame later) and the thread's copy is dropped.
    const double width = titleWidth();
    const double ratio = pixelRatio();
    QStringList missing;
    for (const QString& title : titles) {
        const QString key = titleKey(title, width, ratio);
        if (!titleCache.contains(key) && !titlesInFlight.contains(key)) {
            titlesInFlight.insert(key);
            missing << title;
        }
    }
    if (missing.isEmpty()) {
        return;
    }
    if (FrameLog* log = FrameLog::instance()) {
        log->mark("titles-asked");
    }
    QPointer<LauncherSurface> guard(widget.get());
    std::function<void()> draw = [this, guard, missing, width, ratio, font = QApplication::font()] {
        std::vector<std::pair<QString, QImage>> made;
        made.reserve(static_cast<std::size_t>(missing.size()));
        for (const QString& title : missing) {
            made.emplace_back(titleKey(title, width, ratio),
                              paint::renderTitle(title, width, ratio, kTitlePixelSize, font));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, guard, made = std::move(made)] {
                if (!guard) {
                    return;
                }
                if (FrameLog* log = FrameLog::instance()) {
                    log->mark("titles-drawn");
                }
                for (const auto& [key, image] : made) {
                    titlesInFlight.remove(key);
                    if (!titleCache.contains(key)) {
                        keepTitle(key, image);
                    }
                }
                // Cells drawn without a title while it was on its way get it now.
                if (std::any_of(cells.begin(), cells.end(), [](const Cell& cell) {
                        return cell.title.isNull() && cell.icon.look != ItemIcon::Look::placeholder;
                    })) {
                    gridDirty = true;
                    widget->update(gridDirtyRect());
                }
            },
            Qt::QueuedConnection);
    };
    if (contentAwaitsZoom) {
        titlesWaitingForContent.push_back(std::move(draw));
    } else {
        titlePool.start(std::move(draw));
    }
}

void QtLauncherWindow::Impl::afterFirstFrame() {
    if (!widget->isVisible()) {
        return;
    }
    prepareForContent();
    if (contentAwaitsZoom) {
        buffersWaitForContent = true;
    } else {
        scaleWallpaperInBackground();
    }
    if (wallpaperCheck) {
        // The desktop's picture may have changed while the launcher was hidden.
        requestWallpaper(*wallpaperCheck);
    }
    if (hooks.firstFrameShown) {
        const auto firstFrameShown = std::move(hooks.firstFrameShown);
        hooks.firstFrameShown = nullptr;
        firstFrameShown();
    }
}

// --- painting ----------------------------------------------------------------------------------

QSize QtLauncherWindow::Impl::pixelsFor(QSizeF points) const {
    const double ratio = pixelRatio();
    return {std::max(1, static_cast<int>(std::ceil(points.width() * ratio))),
            std::max(1, static_cast<int>(std::ceil(points.height() * ratio)))};
}

QImage QtLauncherWindow::Impl::blankImage(QSizeF points) const {
    return ImageReserve::cleared(pixelsFor(points), QImage::Format_ARGB32_Premultiplied, pixelRatio());
}

QtLauncherWindow::Impl::BareWallpaper QtLauncherWindow::Impl::bareWallpaper(const QPainter& painter) const {
    // Only the window's own buffer keeps what was painted: a picture taken of the window (grab)
    // starts empty.
    const QImage* buffer = backingImage();
    const QPaintEngine* engine = painter.paintEngine();
    if (buffer == nullptr || engine == nullptr || engine->paintDevice() != buffer) {
        return {};
    }
    const QImage& picture = scaledWallpaperFits() ? scaledWallpaper : blurredWallpaper;
    return {picture.cacheKey(), widget->size(), pixelRatio(), buffer->constBits()};
}

const QImage* QtLauncherWindow::Impl::backingImage() const {
    QBackingStore* store = widget->backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    return device != nullptr && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

void QtLauncherWindow::Impl::paint(QPainter& painter, const QRegion& region) {
    // The main thread's own time: on a busy machine the wall clock also counts other programs.
    const double cpuStart = threadCpuMilliseconds();
    const BareWallpaper bare = bareWallpaper(painter);
    const bool bareAlready = bare.buffer != nullptr && bufferHoldsBareWallpaper == bare;
    if (!bareAlready) {
        paintWallpaper(painter);
    }
    if (bare.buffer != nullptr) {
        // Nothing but the wallpaper in this frame, over all of the buffer once it covers the window.
        const bool wallpaperOnly = awaitingFirstFrame || contentGone || contentAwaitsZoom;
        const bool wholeBuffer = bareAlready || region.contains(widget->rect());
        bufferHoldsBareWallpaper = wallpaperOnly && wholeBuffer ? std::optional(bare) : std::nullopt;
    }
    if (awaitingFirstFrame) {
        // The zoom starts from nothing visible, so its first frame loses nothing by leaving the
        // content out; the content's buffers are made once this frame is on screen.
        awaitingFirstFrame = false;
        if (FrameLog* log = FrameLog::instance()) {
            log->mark("first-frame-painted");
        }
        QMetaObject::invokeMethod(widget.get(), [this] { afterFirstFrame(); }, Qt::QueuedConnection);
        return;
    }
    if (contentGone || contentAwaitsZoom) {
        return;
    }
    if (zoom) {
        const Duration elapsed = elapsedOf(zoom->clock);
        const double scale = zoom->zoom.scale.valueAt(elapsed);
        const double opacity = zoom->zoom.opacity.valueAt(elapsed);
        // Drawn live rather than from a full-screen picture of the content: the grid is one cached
        // picture already, and a second screen-sized buffer would only add to the memory.
        const QPointF centre = QRectF(widget->rect()).center();
        painter.save();
        painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        paintZoomedContent(painter);
        painter.restore();
    } else {
        paintContent(painter, false);
    }
    if (recordFrames) {
        frameMilliseconds.push_back(threadCpuMilliseconds() - cpuStart);
    }
}

void QtLauncherWindow::Impl::paintWallpaper(QPainter& painter) {
    if (scaledWallpaperFits()) {
        painter.drawImage(QPointF(0, 0), scaledWallpaper);
        return;
    }
    // No scaled copy yet (the first frames, a new picture or screen size): straight from the small
    // picture while a worker makes the copy.
    paint::drawWallpaper(painter, blurredWallpaper, QRectF(QPointF(0, 0), QSizeF(rootSize())));
    if (!scaling && !awaitingFirstFrame) {
        QMetaObject::invokeMethod(widget.get(), [this] { scaleWallpaperInBackground(); }, Qt::QueuedConnection);
    }
}

void QtLauncherWindow::Impl::paintContent(QPainter& painter, bool withField) {
    const LauncherRootLayout root = layout();
    const double chrome = chromeOpacity();
    if (chrome > 0) {
        painter.save();
        painter.setOpacity(chrome);
        // The search field's glass and magnifier; its text is the line edit's.
        const QRectF search = toQt(root.searchContainer);
        paint::onThisThread(painter, search.adjusted(-1, -1, 1, 1), [&] {
            paint::drawGlass(painter, search, 25);
            paint::drawMagnifier(painter, QRectF(search.left() + 6, search.top(), kMagnifierBox - 6, search.height()));
        });
        if (withField) {
            painter.drawImage(QPointF(field->pos()), searchFieldPicture());
        }
        // The settings button.
        const QRectF menu = toQt(root.menuContainer);
        paint::onThisThread(painter, menu.adjusted(-1, -1, 1, 1), [&] {
            paint::drawGlass(painter, menu, 18, menuHovered || settingsMenu->isVisible());
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(paint::gearPath(menu.center(), 9.5), QColor(255, 255, 255, 215));
            painter.restore();
        });
        painter.setRenderHint(QPainter::Antialiasing);
        if (!showingFolder()) {
            paintGridArea(painter);
            paintPageDots(painter);
        } else if (!mainGridSnapshot.isNull()) {
            painter.setClipRect(toQt(root.mainContainer));
            painter.drawImage(toQt(root.mainGrid).topLeft(), mainGridSnapshot);
        }
        painter.restore();
    }
    if (panel.step != FolderPanelView::Step::hidden) {
        paintFolderPanel(painter);
    }
    paintDragImage(painter);
}

void QtLauncherWindow::Impl::paintGridArea(QPainter& painter) {
    const QRectF frame = toQt(gridFrame());
    painter.save();
    painter.setClipRect(toQt(gridClip()));
    const double ratio = pixelRatio();
    const auto px = [ratio](double v) { return std::round(v * ratio) / ratio; };
    // While the content zooms in, the cells are drawn straight into the frame: a few dozen small
    // pictures cost less to scale than the grid's screen-wide one, and the first frame needs no
    // grid picture made first.
    const bool live = wiggling || cellMotion.has_value() || (zoom && !zoom->hiding && !transition);
    if (bubble) {
        painter.save();
        painter.translate(frame.topLeft() + QPointF(px(currentMovedOffset()), 0));
        paintBubble(painter);
        painter.restore();
    }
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
    } else if (!gridPictureCurrent()) {
        // A still frame with new cells (a search's results, a selection) draws them straight in:
        // the grid's picture would be cleared, drawn and laid over the frame, three passes over
        // the grid's area. It is made when something slides or snapshots the grid.
        painter.translate(frame.topLeft() + QPointF(px(currentMovedOffset()), 0));
        paintGrid(painter, false);
        gridPresented = true;
    } else {
        painter.drawImage(frame.topLeft() + QPointF(px(currentMovedOffset()), 0), gridImage);
        gridPresented = true;
    }
    painter.restore();
}

void QtLauncherWindow::Impl::drawOutgoingPage() {
    if (!outgoingPage) {
        return;
    }
    OutgoingPage page = std::move(*outgoingPage);
    outgoingPage.reset();
    clearGridPicture(outgoingImage);
    // Drawn as it was on screen: its cells with their selection and pressed and hidden cells,
    // swapped in for the drawing and back out.
    const auto exchange = [&] {
        std::swap(cells, page.cells);
        std::swap(selection, page.selection);
        std::swap(hiddenCell, page.hiddenCell);
        std::swap(pressedCell, page.pressedCell);
    };
    exchange();
    {
        QPainter painter(&outgoingImage);
        paintGrid(painter, false);
    }
    exchange();
}

void QtLauncherWindow::Impl::clearGridPicture(QImage& picture) {
    // A buffer of another size comes from the reserve, made on a worker; one that fits is cleared.
    const QSize pixels = gridPixels();
    const double ratio = pixelRatio();
    if (picture.size() != pixels || picture.devicePixelRatio() != ratio) {
        picture = gridReserve.take(pixels, QImage::Format_ARGB32_Premultiplied, ratio);
    } else {
        picture.fill(Qt::transparent);
    }
}

void QtLauncherWindow::Impl::reserveGridPicture() {
    if (session && (gridImage.size() != gridPixels() || gridImage.devicePixelRatio() != pixelRatio())) {
        gridReserve.reserve(gridPixels(), QImage::Format_ARGB32_Premultiplied, pixelRatio());
    }
}

void QtLauncherWindow::Impl::renderGridIfNeeded() {
    if (gridPictureCurrent()) {
        return;
    }
    const QSize pixels = gridPixels();
    const double ratio = pixelRatio();
    clearGridPicture(gridImage);
    {
        QPainter painter(&gridImage);
        paintGrid(painter, false);
    }
    gridDirty = false;
    // The next reload keeps this picture as the page a transition slides away and draws into a
    // second one: a worker makes it now, not the keystroke or page turn that needs it.
    if (!showingFolder() && (outgoingImage.size() != pixels || outgoingImage.devicePixelRatio() != ratio)) {
        gridReserve.reserve(pixels, QImage::Format_ARGB32_Premultiplied, ratio);
    }
}

void QtLauncherWindow::Impl::paintGrid(QPainter& painter, bool live) {
    const FlowLayoutGeometry shape = geometry();
    const double ratio = pixelRatio();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double progress =
        cellMotion ? std::clamp(cellMotion->motion.valueAt(elapsedOf(cellMotion->clock)), 0.0, 1.0) : 1;
    for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
        Rect frame = shape.frameOfItem(index);
        if (cellMotion && index < static_cast<int>(cellMotion->previousIndex.size())) {
            if (const auto before = cellMotion->previousIndex[static_cast<std::size_t>(index)]) {
                const Rect from = shape.frameOfItem(*before);
                frame.origin = {from.origin.x + (frame.origin.x - from.origin.x) * progress,
                                from.origin.y + (frame.origin.y - from.origin.y) * progress};
            }
        }
        paintCell(painter, cells[static_cast<std::size_t>(index)], index, alignToPixels(toQt(frame), ratio), live);
    }
}

QImage& QtLauncherWindow::Impl::cellIconPicture(Cell& cell, const QRectF& icon) {
    const double ratio = pixelRatio();
    const QSize pixels(std::max(1, static_cast<int>(std::lround(icon.width() * ratio))),
                       std::max(1, static_cast<int>(std::lround(icon.height() * ratio))));
    // Drawn again only while its icon is still loading, or at another size or density.
    if (cell.iconPicture.isNull() || !cell.realIconPainted || cell.iconPicture.size() != pixels ||
        cell.iconPicture.devicePixelRatio() != ratio) {
        cell.wigglePoses.clear();
        // An application's icon rendered at exactly this size is the picture itself, shared with
        // the icon cache rather than copied into a new one.
        if (cell.icon.look == ItemIcon::Look::application && !cell.icon.source.isEmpty()) {
            if (const auto image = icons.icon(cell.icon.source, pixels.width());
                image && image->size() == pixels && image->format() == QImage::Format_ARGB32_Premultiplied) {
                cell.iconPicture = *image;
                cell.iconPicture.setDevicePixelRatio(ratio);
                cell.realIconPainted = true;
                return cell.iconPicture;
            }
        }
        cell.iconPicture = blankImage(icon.size());
        QPainter layer(&cell.iconPicture);
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        paintCellIcon(layer, cell, QRectF(QPointF(0, 0), cell.iconPicture.deviceIndependentSize()));
    }
    return cell.iconPicture;
}

const QImage& QtLauncherWindow::Impl::wigglePose(Cell& cell, const QRectF& icon, int index, int pose) {
    const QImage& picture = cellIconPicture(cell, icon);
    if (cell.wigglePoses.size() != static_cast<std::size_t>(kWigglePoses)) {
        cell.wigglePoses.assign(static_cast<std::size_t>(kWigglePoses), QImage());
    }
    QImage& made = cell.wigglePoses[static_cast<std::size_t>(pose)];
    if (made.isNull()) {
        // The rocking and the sway swing together (one curve, one phase): a pose is a point of
        // that swing, from one end (0) to the other.
        const auto wiggle = LauncherAnimations::wiggleForCell(index);
        const double phase = 2.0 * pose / (kWigglePoses - 1) - 1.0;
        const double angle = phase * std::abs(wiggle.rotation.from);
        const double sway = phase * std::abs(wiggle.offsetX.from);
        made = blankImage(icon.size() + QSizeF(2 * kWiggleMargin, 2 * kWiggleMargin));
        QPainter layer(&made);
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        layer.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(kWiggleMargin + icon.width() / 2, kWiggleMargin + icon.height() / 2);
        layer.translate(centre.x() + sway, centre.y());
        layer.rotate(angle * 180 / std::numbers::pi);
        layer.translate(-icon.width() / 2, -icon.height() / 2);
        layer.drawImage(QPointF(0, 0), picture);
    }
    return made;
}

const QImage& QtLauncherWindow::Impl::menuButtonPicture() {
    const double ratio = pixelRatio();
    if (menuButtonImage.isNull() || menuButtonImage.devicePixelRatio() != ratio) {
        // An orange disc with a white ellipsis, on a faint shadow so it reads over any icon.
        menuButtonImage = blankImage(QSizeF(32, 32));
        QPainter button(&menuButtonImage);
        button.setRenderHint(QPainter::Antialiasing);
        button.setPen(Qt::NoPen);
        button.setBrush(QColor(0, 0, 0, 50));
        button.drawEllipse(QRectF(5, 6, 22, 22));
        button.setBrush(QColor(255, 149, 0));
        button.drawEllipse(QRectF(5, 5, 22, 22));
        button.setBrush(Qt::white);
        for (const double x : {10.8, 16.0, 21.2}) {
            button.drawEllipse(QPointF(x, 16), 1.7, 1.7);
        }
    }
    return menuButtonImage;
}

void QtLauncherWindow::Impl::paintCell(QPainter& painter, Cell& cell, int index, const QRectF& frame, bool live) {
    if (cell.icon.look == ItemIcon::Look::placeholder || hiddenCell == index) {
        cell.realIconPainted = false;
        return;
    }
    const double ratio = pixelRatio();
    const QRectF icon = alignToPixels(iconRect({{frame.x(), frame.y()}, {frame.width(), frame.height()}}), ratio);
    const bool posed = live && wiggling && pressedCell != index;
    if (posed) {
        // Sampled from the wiggle, drawn from the nearest pose made for it.
        const auto wiggle = LauncherAnimations::wiggleForCell(index);
        const double amplitude = std::abs(wiggle.rotation.from);
        const double phase =
            amplitude > 0 ? std::clamp(wiggle.rotation.valueAt(elapsedOf(wiggleClock)) / amplitude, -1.0, 1.0) : 0;
        const int pose = static_cast<int>(std::lround((phase + 1) / 2 * (kWigglePoses - 1)));
        if (selection == index) {
            drawSelectionAround(painter, icon);
        }
        painter.drawImage(icon.topLeft() - QPointF(kWiggleMargin, kWiggleMargin), wigglePose(cell, icon, index, pose));
    }
    if (!posed) {
        painter.save();
        if (live && wiggling) {
            // Pressed while wiggling: turned as it is drawn.
            const auto wiggle = LauncherAnimations::wiggleForCell(index);
            const Duration elapsed = elapsedOf(wiggleClock);
            const QPointF centre = icon.center();
            painter.translate(centre.x() + wiggle.offsetX.valueAt(elapsed), centre.y());
            painter.rotate(wiggle.rotation.valueAt(elapsed) * 180 / std::numbers::pi);
            painter.translate(-centre);
        }
        if (selection == index) {
            drawSelectionAround(painter, icon);
        }
        const QImage& picture = cellIconPicture(cell, icon);
        if (pressedCell == index && !dragImageItem) {
            // Darkened where the icon has pixels, whatever its shape.
            QImage pressed = picture.copy();
            {
                QPainter layer(&pressed);
                layer.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                layer.fillRect(QRectF(QPointF(0, 0), pressed.deviceIndependentSize()), QColor(0, 0, 0, 90));
            }
            paint::drawImageInBands(painter, icon.topLeft(), pressed);
        } else {
            paint::drawImageInBands(painter, icon.topLeft(), picture);
        }
        painter.restore();
    }

    const double width = titleWidth();
    if (cell.title.isNull() || cell.titleWidth != width || cell.title.devicePixelRatio() != ratio) {
        cell.title = titleImage(titleText(cell.item), width);
        cell.titleWidth = width;
    }
    painter.drawImage(
        QPointF(std::round((frame.center().x() - width / 2) * ratio) / ratio, icon.bottom() + kTitleGap - 2),
        cell.title);
    if (wiggling) {
        painter.drawImage(menuButtonRect(frame).topLeft(), menuButtonPicture());
    }
}

double QtLauncherWindow::Impl::titleWidth() const {
    // A title may use most of the gap to its neighbours, so common names show whole.
    return std::round(geometry().frameOfItem(0).size.width + params().interitemSpacing * 0.85);
}

QString QtLauncherWindow::Impl::titleText(const RudidiveItem& item) {
    return item.title() && !item.title()->isEmpty() ? *item.title() : uiText("Untitled");
}

QString QtLauncherWindow::Impl::titleKey(const QString& text, double width, double ratio) {
    return text + QLatin1Char('\n') + QString::number(width) + QLatin1Char('@') + QString::number(ratio);
}

void QtLauncherWindow::Impl::keepTitle(const QString& key, const QImage& title) {
    if (titleCache.size() > 1000) {
        titleCache.clear();
    }
    titleCache.insert(key, title);
}

QImage QtLauncherWindow::Impl::titleImage(const QString& text, double width) {
    // Titles are kept across reloads: a page coming back or a search result reuses its picture.
    const double ratio = pixelRatio();
    const QString key = titleKey(text, width, ratio);
    if (const auto found = titleCache.constFind(key); found != titleCache.constEnd()) {
        return *found;
    }
    // While the content zooms in, fading from nothing, a title the title thread is drawing comes
    // a frame or two later rather than being drawn twice, here in the way of the first frame.
    if (titlesInFlight.contains(key) && zoom && !zoom->hiding) {
        return {};
    }
    QImage title = paint::renderTitle(text, width, ratio, kTitlePixelSize);
    keepTitle(key, title);
    return title;
}

void QtLauncherWindow::Impl::drawSelectionAround(QPainter& painter, const QRectF& icon) {
    const double ratio = pixelRatio();
    const double grow = std::round(icon.width() * 0.09 * ratio) / ratio;
    const QRectF selection = icon.adjusted(-grow, -grow, grow, grow);
    // Drawn once into a picture and placed like an icon: its soft edge is a handful of antialiased
    // shapes, which Qt would hand to its thread pool in every frame that shows them.
    constexpr double kMargin = 12;  // the soft edge reaches a few points past the highlight
    const bool folder = showingFolder();
    if (selectionImage.isNull() || selectionImageSize != selection.size() || selectionImageForFolder != folder ||
        selectionImage.devicePixelRatio() != ratio) {
        selectionImage = blankImage(selection.size() + QSizeF(2 * kMargin, 2 * kMargin));
        QPainter layer(&selectionImage);
        const QRectF at(QPointF(kMargin, kMargin), selection.size());
        if (folder) {
            paint::drawFolderSelection(layer, at);
        } else {
            paint::drawSelection(layer, at);
        }
        selectionImageSize = selection.size();
        selectionImageForFolder = folder;
    }
    paint::drawImageInBands(painter, selection.topLeft() - QPointF(kMargin, kMargin), selectionImage);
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
                // The size drawn here is the one that counts: when it differs from the size the
                // cell was made for (the grid's pixels moved since), the icon that arrives for it
                // must still bring this cell back, or the cell keeps its stand-in for good.
                const QString requested = IconStore::key(cell.icon.source, pixels);
                if (!image && !cell.iconKeys.contains(requested)) {
                    cell.iconKeys << requested;
                }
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
            const QString cacheKey =
                cell.icon.folderSources.join(QLatin1Char('\n')) + QLatin1Char('@') + QString::number(pixels);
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
        const Rect dot =
            PageIndicatorGeometry::dotRect(page, numberOfPages, control.size).offsetBy(control.minX(), control.minY());
        painter.setBrush(page == currentPage ? QColor(255, 255, 255) : QColor(255, 255, 255, 89));
        painter.drawEllipse(toQt(dot));
    }
    painter.restore();
}

bool QtLauncherWindow::Impl::panelAnimating() const {
    using Step = FolderPanelView::Step;
    if (panel.step == Step::hidden) {
        return false;
    }
    if (panel.step == Step::dismiss) {
        return true;  // until the hidden step
    }
    const auto running = [](const std::optional<QElapsedTimer>& clock, const Animation& motion) {
        return !clock || elapsedOf(*clock) < *motion.endTime();
    };
    Animation headerIn = ArrangingAnimations::kHeaderIn.opacity;
    headerIn.delay = {};
    Animation gridIn = ArrangingAnimations::kGridIn;
    gridIn.delay = {};
    const Rect frame{{panelFrame().x(), panelFrame().y()}, {panelFrame().width(), panelFrame().height()}};
    return elapsedOf(panel.clock) < *ArrangingAnimations::panelPresent(panel.rect, frame).scale.endTime() ||
           running(panel.headerClock, headerIn) || running(panel.gridClock, gridIn);
}

const QImage& QtLauncherWindow::Impl::folderPanelPicture(const QRectF& frame) {
    const QSizeF points = frame.size() + QSizeF(2 * kPanelShadowReach, 2 * kPanelShadowReach);
    const double ratio = pixelRatio();
    const QSize pixels(static_cast<int>(std::ceil(points.width() * ratio)),
                       static_cast<int>(std::ceil(points.height() * ratio)));
    if (panelPicture.size() != pixels || panelPicture.devicePixelRatio() != ratio) {
        panelPicture = blankImage(points);
        QPainter painter(&panelPicture);
        paint::drawFolderPanel(painter, QRectF(QPointF(kPanelShadowReach, kPanelShadowReach), frame.size()), 26);
    }
    return panelPicture;
}

void QtLauncherWindow::Impl::paintFolderPanel(QPainter& painter) {
    using Step = FolderPanelView::Step;
    const QRectF frame = panelFrame();
    const Rect panelRect{{frame.x(), frame.y()}, {frame.width(), frame.height()}};
    const bool dismissing = panel.step == Step::dismiss;
    const Duration sinceStart = elapsedOf(panel.clock);
    const ArrangingAnimations::PanelMotion motion = dismissing
                                                        ? ArrangingAnimations::panelDismiss(panel.rect, panelRect)
                                                        : ArrangingAnimations::panelPresent(panel.rect, panelRect);
    const double travel = motion.travel.valueAt(sinceStart);
    const double scale = std::max(0.01, motion.scale.valueAt(sinceStart));
    const double opacity = std::clamp(motion.opacity.valueAt(sinceStart), 0.0, 1.0);
    // The header and the grid: each step's entry plays from when its step came.
    const auto sampled = [](const std::optional<QElapsedTimer>& clock, Animation entry) {
        entry.delay = {};
        return clock ? entry.valueAt(elapsedOf(*clock)) : entry.from;
    };
    double headerOpacity = 0;
    double headerOffset = 0;
    double gridOpacity = 0;
    if (dismissing) {
        headerOpacity = ArrangingAnimations::kHeaderOut.opacity.valueAt(sinceStart);
        headerOffset = ArrangingAnimations::kHeaderOut.offsetY.valueAt(sinceStart);
        gridOpacity = ArrangingAnimations::kGridOut.valueAt(sinceStart);
    } else {
        headerOpacity = sampled(panel.headerClock, ArrangingAnimations::kHeaderIn.opacity);
        headerOffset = sampled(panel.headerClock, ArrangingAnimations::kHeaderIn.offsetY);
        gridOpacity = sampled(panel.gridClock, ArrangingAnimations::kGridIn);
    }

    // The launcher dims under the panel as the panel comes in.
    painter.fillRect(widget->rect(), QColor(0, 0, 0, static_cast<int>(70 * opacity)));

    // Where the panel's centre is: between the folder's icon and its resting place.
    QPointF centre = frame.center();
    if (panel.rect) {
        const QPointF icon = toQt(*panel.rect).center();
        centre =
            dismissing ? frame.center() + (icon - frame.center()) * travel : icon + (frame.center() - icon) * travel;
    }
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-frame.center());
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame.adjusted(-kPanelShadowReach, -kPanelShadowReach, kPanelShadowReach, kPanelShadowReach),
                      folderPanelPicture(frame));

    if (!titleField->isVisible()) {
        // Moving with the panel; the line edit takes over once it stands still.
        painter.setFont(titleField->font());
        painter.setPen(QColor(255, 255, 255, 235));
        painter.setOpacity(opacity * std::clamp(headerOpacity, 0.0, 1.0));
        painter.drawText(panelTitleRect().translated(0, headerOffset), Qt::AlignCenter,
                         folderTitle.isEmpty() ? uiText("Untitled") : folderTitle);
    }

    painter.setOpacity(opacity * std::clamp(gridOpacity, 0.0, 1.0));
    if (showingFolder()) {
        paintGridArea(painter);
        paintPageDots(painter);
    } else if (!panel.gridSnapshot.isNull()) {
        painter.setClipRect(toQt(layout().folderGrid));
        painter.drawImage(toQt(layout().folderGrid).topLeft(), panel.gridSnapshot);
    }
    painter.restore();
}

std::pair<double, double> QtLauncherWindow::Impl::bubbleScaleAndOpacity() const {
    using Phase = ItemDragView::BubblePhase;
    const Duration t = elapsedOf(bubble->clock);
    switch (bubble->phase) {
        case Phase::grow:
            return {ArrangingAnimations::kBubbleGrow.scale.valueAt(t),
                    ArrangingAnimations::kBubbleGrow.opacity.valueAt(t)};
        case Phase::hold:
            return {1, ArrangingAnimations::kBubbleHold.valueAt(t)};
        case Phase::fade:
            return {1, ArrangingAnimations::kBubbleFade.valueAt(t)};
        case Phase::cancel:
            return {bubble->startScale, ArrangingAnimations::bubbleCancel(bubble->startOpacity).valueAt(t)};
    }
    return {1, 0};
}

void QtLauncherWindow::Impl::paintBubble(QPainter& painter) {
    const auto [scale, opacity] = bubbleScaleAndOpacity();
    if (opacity <= 0 || bubble->cell < 0 || bubble->cell >= static_cast<int>(cells.size())) {
        return;
    }
    const QRectF icon = iconRect(geometry().frameOfItem(bubble->cell));
    const double grow = icon.width() * 0.16;
    const QRectF rest = icon.adjusted(-grow, -grow, grow, grow);
    const QPointF centre = rest.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    paint::drawCreationBubble(painter, rest);
    painter.restore();
}

QRectF QtLauncherWindow::Impl::dragImageRect() const {
    // The icon and the shadow margin around it, centred on the pointer.
    const double side = ArrangingController::kDragImageSide * 1.3;
    return {pointer.x() - side / 2, pointer.y() - side / 2, side, side};
}

void QtLauncherWindow::Impl::paintDragImage(QPainter& painter) {
    if (!dragImageItem) {
        return;
    }
    const double side = ArrangingController::kDragImageSide;
    const double ratio = pixelRatio();
    if (dragImage.isNull() || dragImage.devicePixelRatio() != ratio) {
        // Drawn once per drag at the screen's density: the icon, lifted on a soft shadow.
        const double margin = side * 0.15;
        dragImage = blankImage(QSizeF(side + 2 * margin, side + 2 * margin));
        QPainter picture(&dragImage);
        picture.setRenderHint(QPainter::Antialiasing);
        picture.setRenderHint(QPainter::SmoothPixmapTransform);
        picture.setPen(Qt::NoPen);
        const QRectF icon(margin, margin, side, side);
        for (int ring = 5; ring >= 1; --ring) {
            const double grow = ring * side * 0.02;
            const double radius = paint::iconCornerRadius(side) + grow;
            picture.setBrush(QColor(0, 0, 0, 9));
            picture.drawRoundedRect(icon.adjusted(-grow, -grow + side * 0.04, grow, grow + side * 0.04), radius,
                                    radius);
        }
        Cell dragged = makeCell(*dragImageItem);
        if (dragged.icon.look == ItemIcon::Look::application && !dragged.icon.source.isEmpty()) {
            // At its own size now, rather than a stand-in for the first frames of the drag.
            picture.drawImage(icon, icons.iconNow(dragged.icon.source, static_cast<int>(std::lround(side * ratio))));
            dragImageComplete = true;
        } else {
            paintCellIcon(picture, dragged, icon);
            dragImageComplete = dragged.realIconPainted;
        }
    }
    painter.save();
    painter.setOpacity(0.92);
    painter.drawImage(dragImageRect().topLeft(), dragImage);
    painter.restore();
}

void QtLauncherWindow::Impl::paintZoomedContent(QPainter& painter) {
    paintContent(painter, true);
}

const QImage& QtLauncherWindow::Impl::searchFieldPicture() {
    const double ratio = pixelRatio();
    const QSize pixels = pixelsFor(QSizeF(field->size()));
    if (!searchFieldStale && searchFieldImage.size() == pixels && searchFieldImage.devicePixelRatio() == ratio) {
        return searchFieldImage;
    }
    // Drawn once per look, not in every frame of a zoom: making the field read-only (so it is
    // drawn without its text cursor, which would otherwise blink while it scales) asks for a
    // repaint, and a repaint in each frame would make the next frame at once.
    searchFieldImage = ImageReserve::cleared(pixels, QImage::Format_ARGB32_Premultiplied, ratio);
    paintingFieldInContent = true;
    const bool wasReadOnly = field->isReadOnly();
    field->setReadOnly(true);
    field->render(&searchFieldImage, QPoint(), QRegion(), QWidget::DrawChildren);
    field->setReadOnly(wasReadOnly);
    paintingFieldInContent = false;
    searchFieldStale = false;
    return searchFieldImage;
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
    // The dots lie over the open folder's grid too (its pages): they take the press first.
    if (numberOfPages >= 2 && root.pageControl.contains(location)) {
        session->launcher().pageControlMouseDown(location);
        return;
    }
    if (const auto button = menuButtonAt(location)) {
        session->launcher().showItemMenu(*button);
        return;
    }
    if (showingFolder() && !gridClip().contains(location) && panelFrame().contains(event.position())) {
        return;  // the panel's own margin and header: neither the grid nor outside the folder
    }
    const Rect grid = gridFrame();
    if (gridClip().contains(location)) {
        pressTarget = PressTarget::grid;
        // The pressed icon darkens until the press ends, as a button would.
        pressedCell = geometry().itemAt(location - grid.origin, static_cast<int>(cells.size()));
        gridDirty = gridDirty || pressedCell.has_value();
        session->gridPointerPressed({location - grid.origin, timed.timestamp});
    } else {
        pressTarget = PressTarget::background;
        session->backgroundPointerPressed(timed);
    }
}

void QtLauncherWindow::Impl::mouseMove(QMouseEvent& event) {
    const QRectF imageBefore = dragImageRect();
    pointer = event.position();
    const bool hovered = layout().menuContainer.contains(fromQt(event.position()));
    if (hovered != menuHovered) {
        menuHovered = hovered;
        widget->setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        widget->update(toQt(layout().menuContainer).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
    if (!session || !(event.buttons() & Qt::LeftButton)) {
        return;
    }
    const Point location = fromQt(event.position());
    const double timestamp = event.timestamp() / 1000.0;
    switch (pressTarget) {
        case PressTarget::grid:
            // Off the open folder's grid a carried item is over no grid: the folder hears only
            // that it was left (below), and any update would tell it the pointer came back.
            if (!(dragRunning() && showingFolder() && !gridClip().contains(location))) {
                session->gridPointerDragged({location - gridFrame().origin, timestamp});
            }
            break;
        case PressTarget::background:
            session->backgroundPointerDragged({location, timestamp});
            break;
        case PressTarget::none:
            break;
    }
    if (showingFolder() && dragRunning()) {
        // The launcher times the way out of the folder from the moment the pointer leaves it.
        const bool inside = gridClip().contains(location);
        if (pointerInFolderGrid && !inside) {
            session->itemDragExitedFolderGrid();
        }
        pointerInFolderGrid = inside;
    }
    if (dragImageItem) {
        // Only where the picture was and where it is now.
        const QRect dirty = imageBefore.united(dragImageRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
        widget->update(dirty);
    }
}

void QtLauncherWindow::Impl::reportDragRestLater() {
    if (dragRestPending || pressTarget != PressTarget::grid || !dragRunning()) {
        return;
    }
    dragRestPending = true;
    QMetaObject::invokeMethod(
        widget.get(),
        [this] {
            dragRestPending = false;
            // Still carried with the button held (a release ends the press), and over a grid as
            // a move there would be.
            if (!session || pressTarget != PressTarget::grid || !dragRunning()) {
                return;
            }
            const Point location = fromQt(pointer);
            if (showingFolder() && !gridClip().contains(location)) {
                return;
            }
            session->itemDragRested(location - gridFrame().origin);
        },
        Qt::QueuedConnection);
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
    if (pressedCell) {
        pressedCell.reset();
        gridDirty = true;
        widget->update();
    }
    switch (target) {
        case PressTarget::grid:
            if (dragRunning() && !gridClip().contains(location)) {
                // Let go away from the grids: no drop, the item goes back.
                session->itemDragEndedOutside();
            } else {
                session->gridPointerReleased({location - gridFrame().origin, timestamp});
            }
            break;
        case PressTarget::background:
            session->backgroundPointerReleased({location, timestamp});
            break;
        case PressTarget::none:
            break;
    }
    endPointerGrab();
}

void QtLauncherWindow::Impl::endPointerGrab() {
    if (pointerGrabbed) {
        pointerGrabbed = false;
        widget->releaseMouse();
    }
}

void QtLauncherWindow::Impl::cancelDragFromWindow() {
    if (session && (dragRunning() || session->state().drag())) {
        session->cancelItemDrag();
    }
    pressTarget = PressTarget::none;
    endPointerGrab();
}

void QtLauncherWindow::Impl::wheel(QWheelEvent& event) {
    if (!session) {
        return;
    }
    ScrollEvent scroll;
    // Points as the pointer moves the content; a wheel notch (120 eighths of a degree) counts as 15.
    const QPointF delta =
        !event.pixelDelta().isNull() ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / 8.0;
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
    // The full-size buffers are made again only if the size in pixels changed.
    gridDirty = true;
    layoutChildren();
    if (pixelRatio() != lastPixelRatio) {
        // Another pixel density: the cells ask for their icons at the new pixel size.
        lastPixelRatio = pixelRatio();
        RudidiveItem::List items;
        for (const Cell& cell : cells) {
            items.push_back(cell.item);
        }
        setCells(items);
        folderPictures.clear();
    }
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

void QtLauncherWindow::Impl::followScreen(QScreen* screen) {
    QObject::disconnect(screenGeometry);
    if (!screen) {
        return;
    }
    // The screen changes size (a new mode, a rotated monitor): the window covers it again and
    // the launcher lays out for it.
    screenGeometry = QObject::connect(screen, &QScreen::geometryChanged, widget.get(), [this](const QRect& frame) {
        if (widget->isVisible() && widget->geometry() != frame) {
            widget->setGeometry(frame);
            requestWallpaper(frame);
        }
    });
    QWindow* window = widget->windowHandle();
    if (window && followedWindow != window) {
        followedWindow = window;
        // The window was moved to another screen (its screen went away): cover that one.
        QObject::connect(window, &QWindow::screenChanged, widget.get(), [this](QScreen* moved) {
            if (moved && widget->isVisible() && widget->geometry() != moved->geometry()) {
                widget->setGeometry(moved->geometry());
                requestWallpaper(moved->geometry());
            }
            resized();  // the new screen may have another pixel density at the same size
            widget->update();
            followScreen(moved);
        });
    }
}

void QtLauncherWindow::Impl::openSettingsMenu() {
    const QRectF button = toQt(layout().menuContainer);
    widget->update(button.toAlignedRect().adjusted(-2, -2, 2, 2));
    settingsMenu->popup(widget->mapToGlobal(QPoint(int(button.left()), int(button.bottom() + 5))));
}

// --- the widget --------------------------------------------------------------------------------

LauncherSurface::LauncherSurface(QtLauncherWindow::Impl& impl) : impl_(impl) {}

void LauncherSurface::paintEvent(QPaintEvent* event) {
    FrameLog* log = FrameLog::instance();
    if (log) {
        log->beginFrame();
        log->mark("paint-begin");
    }
    {
        QPainter painter(this);
        impl_.paint(painter, event->region());
    }
    impl_.finishWarmingBackingStore();
    if (log) {
        const auto [painted, shown] = impl_.paintedIcons();
        log->endFrame(painted, shown);
    }
    if (!impl_.titlesWaitingForContent.empty() && !impl_.contentAwaitsZoom && !impl_.awaitingFirstFrame) {
        QMetaObject::invokeMethod(this, [this] { impl_.startWaitingTitles(); }, Qt::QueuedConnection);
    }
    if (impl_.buffersWaitForContent && !impl_.contentAwaitsZoom && !impl_.awaitingFirstFrame) {
        impl_.buffersWaitForContent = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                impl_.scaleWallpaperInBackground();
                impl_.reserveGridPicture();
            },
            Qt::QueuedConnection);
    }
    if (impl_.neighboursWait == QtLauncherWindow::Impl::NeighboursWait::frame && !impl_.contentAwaitsZoom) {
        impl_.neighboursWait = QtLauncherWindow::Impl::NeighboursWait::none;
        QMetaObject::invokeMethod(this, [this] { impl_.warmNeighbours(); }, Qt::QueuedConnection);
    }
}
void LauncherSurface::resizeEvent(QResizeEvent*) {
    impl_.finishWarmingBackingStore();
    impl_.bufferHoldsBareWallpaper.reset();
    impl_.resized();
}
void LauncherSurface::mousePressEvent(QMouseEvent* event) {
    if (FrameLog* log = FrameLog::instance()) {
        log->beginFrame();
    }
    impl_.mousePress(*event);
}
void LauncherSurface::mouseMoveEvent(QMouseEvent* event) {
    if (FrameLog* log = FrameLog::instance()) {
        log->beginFrame();
    }
    impl_.mouseMove(*event);
}
void LauncherSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (FrameLog* log = FrameLog::instance()) {
        log->beginFrame();
    }
    impl_.mouseRelease(*event);
}
void LauncherSurface::wheelEvent(QWheelEvent* event) {
    if (FrameLog* log = FrameLog::instance()) {
        log->beginFrame();
    }
    impl_.wheel(*event);
}
void LauncherSurface::keyPressEvent(QKeyEvent* event) {
    if (FrameLog* log = FrameLog::instance()) {
        log->beginFrame();
    }
    if (!impl_.keyPress(*event, false)) {
        QWidget::keyPressEvent(event);
    }
}
void LauncherSurface::keyReleaseEvent(QKeyEvent* event) {
    impl_.keyRelease(*event);
    QWidget::keyReleaseEvent(event);
}
void LauncherSurface::closeEvent(QCloseEvent* event) {
    impl_.close(*event);
}
void LauncherSurface::changeEvent(QEvent* event) {
    // Another window took the keyboard: a drag under way cannot go on without its pointer.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        impl_.cancelDragFromWindow();
        // Alt let go elsewhere never reaches this window: it counts as released now.
        impl_.updateOptionHeld(false);
    }
    QWidget::changeEvent(event);
}
void LauncherSurface::hideEvent(QHideEvent* event) {
    impl_.finishWarmingBackingStore();
    impl_.bufferHoldsBareWallpaper.reset();
    impl_.cancelDragFromWindow();
    QWidget::hideEvent(event);
}

bool LauncherSurface::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest && impl_.holdingFrames) {
        impl_.frameHeld = true;
        return true;
    }
    return QWidget::event(event);
}

bool LauncherSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == impl_.titleField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Escape while renaming gives the name back and stays in the folder.
            impl_.titleField->setText(impl_.folderTitle);
            setFocus(Qt::OtherFocusReason);
            if (impl_.session) {
                impl_.session->arranging().folderTitleEditingCancelled();
            }
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The name is taken here; the key goes no further (it would open the selected item).
            if (impl_.session && impl_.showingFolder()) {
                impl_.session->arranging().folderTitleEditingEnded(impl_.titleField->text());
            }
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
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
    : impl_(std::make_unique<Impl>(icons, workspace, std::move(hooks))) {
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

QWidget* QtLauncherWindow::widget() const {
    return impl_->widget.get();
}

void QtLauncherWindow::attach(LauncherSession& session) {
    impl_->session = &session;
    // The platform's threshold, so a drag starts as it does in every other program here.
    session.setItemDragDistance(QGuiApplication::styleHints()->startDragDistance());
    const Size size{double(impl_->rootSize().width()), double(impl_->rootSize().height())};
    session.setRootSize(size);
    session.loadView();
    session.launcher().viewDidLayout(size);
}

std::pair<int, int> QtLauncherWindow::Impl::paintedIcons() const {
    int painted = 0;
    int shown = 0;
    for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
        const auto& cell = cells[static_cast<std::size_t>(index)];
        if (cell.icon.look == ItemIcon::Look::placeholder || hiddenCell == index) {
            continue;
        }
        ++shown;
        painted += cell.realIconPainted ? 1 : 0;
    }
    return {painted, shown};
}

std::pair<int, int> QtLauncherWindow::paintedIcons() const {
    return impl_->paintedIcons();
}

bool QtLauncherWindow::isAnimating() const {
    return impl_->animating();
}

bool QtLauncherWindow::isOpening() const {
    return impl_->widget->isVisible() && (impl_->contentAwaitsZoom || (impl_->zoom && !impl_->zoom->hiding));
}

void QtLauncherWindow::setFrameTimeRecording(bool recording) {
    impl_->recordFrames = recording;
    impl_->frameMilliseconds.clear();
}

std::vector<double> QtLauncherWindow::recordedFrameTimes() const {
    return impl_->frameMilliseconds;
}

// LauncherWindow

bool QtLauncherWindow::isVisible() const {
    // A window put up early is not the launcher's yet: its show is still to come.
    return impl_->widget->isVisible() && !impl_->presentedEarly;
}

void QtLauncherWindow::presentEarly(std::chrono::milliseconds patience) {
    QWidget& w = *impl_->widget;
    if (w.isVisible()) {
        return;
    }
    impl_->presentedEarly = true;
    impl_->putOnScreen(QGuiApplication::screenAt(QCursor::pos()));
    // The window manager maps the window within milliseconds; its first frame is painted as soon
    // as it is, not after the rest of the start-up. Only the window system's events are handled
    // meanwhile: requests from other starts and input wait for the event loop.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(patience);
    while (impl_->awaitingFirstFrame && deadline.isActive()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::WaitForMoreEvents);
    }
    // The frame is painted; the window system gets it now, not when the event loop next waits.
    if (impl_->hooks.sendQueuedRequests) {
        impl_->hooks.sendQueuedRequests();
    }
    // What follows a first frame (the wallpaper's full-size copy, made on a worker) waits for the
    // event loop: started now, the worker's page faults slow the layout's loading beside it. The
    // titles' fonts cannot wait: the zoom-in's first frame needs them.
    impl_->prepareForContent();
}

void QtLauncherWindow::show() {
    if (FrameLog* log = FrameLog::instance()) {
        log->mark("show");
    }
    // A window put up early is on the screen that was under the pointer a moment ago: asking the
    // X server again would wait behind the first frame's pixels.
    QScreen* screen = impl_->presentedEarly ? impl_->widget->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (impl_->presentedEarly && impl_->contentAwaitsZoom) {
        // The window shows the wallpaper alone, as it will until the zoom-in starts: a frame
        // painted meanwhile would only send the X server the same screenful again, in the way of
        // the zoom's first frames.
        impl_->holdingFrames = true;
    }
    // A window put up early asked to be activated then; the window manager has that request.
    const bool activated = std::exchange(impl_->presentedEarly, false);
    impl_->putOnScreen(screen, !activated);
}

void QtLauncherWindow::Impl::warmBackingStore() {
    QBackingStore* store = widget->backingStore();
    if (store == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    // A warming still under way ends before its buffer can be replaced.
    finishWarmingBackingStore();
    // Made now rather than in the first frame's drawing, which makes it at this same size.
    if (store->size() != widget->size()) {
        store->resize(widget->size());
    }
    const QImage* buffer = backingImage();
    if (buffer == nullptr) {
        return;
    }
    const QImage& image = *buffer;
    if (image.constBits() == warmedBackingStore) {
        return;
    }
    warmedBackingStore = image.constBits();
    backingStoreWarmer = std::jthread([bits = image.constBits(), bytes = static_cast<std::size_t>(image.sizeInBytes())] {
        memory::warm(bits, bytes);
    });
}

void QtLauncherWindow::Impl::putOnScreen(QScreen* screen, bool activate) {
    QWidget& w = *widget;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect frame = screen ? screen->geometry() : w.geometry();
    if (!w.isVisible()) {
        // Nothing but the wallpaper until the zoom-in starts, so the content never flashes in.
        contentAwaitsZoom = true;
        contentGone = false;
        awaitingFirstFrame = true;
    }
    // The launcher lays out for this size when the window logic asks, right after this call, so
    // the resize below must not start a layout pass of its own.
    if (session) {
        session->setRootSize({double(frame.width()), double(frame.height())});
    }
    if (w.geometry() != frame) {
        if (w.windowHandle() && screen) {
            w.windowHandle()->setScreen(screen);
        }
        w.setGeometry(frame);
    }
    if (blurredWallpaper.isNull() || wallpaperScreen != frame) {
        requestWallpaper(frame);
    } else {
        wallpaperCheck = frame;
    }
    if (FrameLog* log = FrameLog::instance()) {
        log->mark("wallpaper-asked");
    }
    // The grid's picture is touched on a worker once the zoom-in has begun, which draws the cells
    // without it.
    if (contentAwaitsZoom) {
        buffersWaitForContent = true;
    } else {
        reserveGridPicture();
    }
    w.show();
    warmBackingStore();
    if (FrameLog* log = FrameLog::instance()) {
        log->mark("mapped");
    }
    followScreen(screen);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        w.raise();  // the offscreen platform (tests) has no stacking and says so on every call
    }
    // The window system's own activation request, with the server's timestamp, is enough: Qt's
    // would send the same request and then wait for the X server to answer a round trip.
    if (activate && hooks.activate) {
        hooks.activate(w.winId());
    } else if (activate) {
        w.activateWindow();
    }
    field->setFocus(Qt::OtherFocusReason);
    if (animating()) {
        startFrames();
    }
}

void QtLauncherWindow::runShowAnimation(const WindowAnimations::Zoom& zoom) {
    impl_->releaseHeldFrames();
    impl_->contentAwaitsZoom = false;
    impl_->contentGone = false;
    impl_->zoom = Impl::Zoom{zoom, {}, false};
    impl_->zoom->clock.start();
    impl_->startFrames();
}

void QtLauncherWindow::runHideAnimation(const WindowAnimations::Zoom& zoom) {
    impl_->releaseHeldFrames();
    impl_->contentAwaitsZoom = false;
    impl_->zoom = Impl::Zoom{zoom, {}, true};
    impl_->zoom->clock.start();
    impl_->startFrames();
}

void QtLauncherWindow::close() {
    // The controller has decided: hide without asking it again through closeEvent.
    impl_->releaseHeldFrames();
    impl_->widget->hide();
    impl_->zoom.reset();
}

void QtLauncherWindow::orderOut() {
    impl_->releaseHeldFrames();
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
    const bool moved = impl_->spring.has_value() || impl_->movedOffset != 0;
    impl_->spring.reset();
    impl_->movedOffset = 0;
    if (moved) {
        impl_->widget->update();
    }
}

void QtLauncherWindow::springBackMovedView(const Animation& motion) {
    impl_->spring = Impl::Spring{motion, {}};
    impl_->spring->clock.start();
    impl_->movedOffset = motion.to;
    impl_->startFrames();
}

double QtLauncherWindow::movedViewPresentationOffset() const {
    return impl_->currentMovedOffset();
}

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
    impl_->transition =
        Impl::Transition{transitionId,
                         LauncherAnimations::pageTransition(direction, liveOffset, impl_->gridFrame().size.width,
                                                            impl_->pixelRatio(), duration),
                         duration,
                         {}};
    impl_->transition->clock.start();
    if (FrameLog* log = FrameLog::instance()) {
        log->mark("transition-start");
    }
    impl_->drawOutgoingPage();
    impl_->renderGridIfNeeded();
    impl_->startFrames();
    return true;
}

// LauncherView

void QtLauncherWindow::reloadGrid(const RudidiveItem::List& items) {
    if (FrameLog* log = FrameLog::instance()) {
        log->mark("grid-reloaded");
    }
    // The page on screen becomes the outgoing picture a page transition slides away.
    if (impl_->widget->isVisible() && impl_->gridPresented && !impl_->transition) {
        if (impl_->gridPictureCurrent()) {
            std::swap(impl_->outgoingImage, impl_->gridImage);
            impl_->outgoingPage.reset();
        } else {
            impl_->outgoingPage = Impl::OutgoingPage{impl_->cells, impl_->selection, impl_->hiddenCell,
                                                     impl_->pressedCell};
        }
        impl_->gridPresented = false;
    }
    impl_->selection.reset();
    impl_->hiddenCell.reset();
    impl_->cellMotion.reset();
    impl_->bubble.reset();
    impl_->pressedCell.reset();
    impl_->setCells(items);
    impl_->warmPages();
    // A reload changes the cells alone (the page dots come on their own): repainting their area
    // rather than the window spares a search's results frame a copy of the whole wallpaper, and
    // the X server a whole screen to show.
    impl_->updateCells();
    impl_->reportDragRestLater();
}

void QtLauncherWindow::showSelection(std::optional<int> index) {
    if (impl_->selection != index) {
        impl_->selection = index;
        impl_->gridDirty = true;
        impl_->widget->update(impl_->gridDirtyRect());
    }
}

void QtLauncherWindow::showPageControl(int numberOfPages, int currentPage) {
    if (impl_->numberOfPages == numberOfPages && impl_->currentPage == currentPage) {
        return;
    }
    // The dots alone change, where they were and where they go (their row is as wide as they are).
    const auto dotsArea = [this] { return toQt(impl_->layout().pageControl).toAlignedRect().adjusted(-2, -2, 2, 2); };
    const QRect before = dotsArea();
    impl_->numberOfPages = numberOfPages;
    impl_->currentPage = currentPage;
    impl_->widget->update(QRegion(before) + dotsArea());
}

void QtLauncherWindow::showSearchText(const QString& text) {
    if (impl_->field->text() != text) {
        impl_->field->setText(text);
    }
}

void QtLauncherWindow::prepareItems(const RudidiveItem::List& items) {
    impl_->prepareItems(items);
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
    if (!wiggling) {
        for (auto& cell : impl_->cells) {
            cell.wigglePoses.clear();  // made again at the next wiggle, when they are needed
        }
    }
    if (FrameLog* log = FrameLog::instance()) {
        log->mark(wiggling ? "wiggle-start" : "wiggle-stop");
    }
    if (wiggling) {
        impl_->wiggleClock.start();
        impl_->startFrames(false);
    } else {
        impl_->widget->update(impl_->gridDirtyRect());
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
    auto* popup = new RoundedMenu(impl_->widget.get());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const ItemMenu::Entry& entry : menu.entries) {
        if (entry.action == ItemMenu::Action::separator) {
            popup->addSeparator();
            continue;
        }
        const ItemMenu::Action action = entry.action;
        // The entries read as this desktop names them.
        const QString title = action == ItemMenu::Action::reveal ? uiText("Show in Folder")
                              : action == ItemMenu::Action::open ? uiText("Open")
                                                                 : entry.title;
        QObject::connect(popup->addAction(title), &QAction::triggered, popup, [this, action] {
            if (impl_->session) {
                impl_->session->launcher().chooseItemMenuAction(action);
            }
        });
    }
    impl_->itemMenu = popup;
    const Rect cell =
        impl_->geometry().frameOfItem(menu.index).offsetBy(impl_->gridFrame().minX(), impl_->gridFrame().minY());
    const QRectF icon = impl_->iconRect(cell);
    popup->popup(impl_->widget->mapToGlobal(icon.topRight().toPoint()));
}

void QtLauncherWindow::showFolder(const std::optional<RudidiveItem>& folder) {
    const bool wasShowing = impl_->showingFolder();
    if (folder && !wasShowing) {
        // The main grid stays visible under the panel as the picture it was, fading with the chrome.
        impl_->renderGridIfNeeded();
        impl_->mainGridSnapshot = impl_->gridImage.copy();
        impl_->chromeFade = Impl::Fade{ArrangingAnimations::kChromeOut, {}};
        impl_->chromeFade->clock.start();
    } else if (!folder && wasShowing) {
        // The panel shrinks away with the folder's grid as it was.
        impl_->renderGridIfNeeded();
        impl_->panel.gridSnapshot = impl_->gridImage.copy();
        impl_->mainGridSnapshot = {};
        if (impl_->panel.step == FolderPanelView::Step::hidden && impl_->chromeOpacity() < 1) {
            impl_->chromeFade = Impl::Fade{ArrangingAnimations::kChromeIn, {}};
            impl_->chromeFade->clock.start();
        }
    }
    impl_->folder = folder;
    if (folder && folder->title()) {
        impl_->folderTitle = *folder->title();
    }
    // A folder opened under a carried item (made from it, or sprung open) has the pointer in it.
    impl_->pointerInFolderGrid = folder.has_value();
    impl_->placeTitleField();
    impl_->gridDirty = true;
    impl_->outgoingImage = {};
    impl_->outgoingPage.reset();
    impl_->gridPresented = false;
    impl_->startFrames();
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
        impl_->widget->update(impl_->gridDirtyRect());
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
        impl_->startFrames(false);
    }
    impl_->gridDirty = true;
    impl_->widget->update(impl_->gridDirtyRect());
}

void QtLauncherWindow::insertGridItem(int at, const std::optional<Animation>& motion) {
    if (!impl_->session) {
        return;
    }
    const auto& items = impl_->session->launcher().filteredItems();
    const int oldCount = static_cast<int>(impl_->cells.size());
    if (at < 0 || at >= static_cast<int>(items.size()) || static_cast<int>(items.size()) != oldCount + 1) {
        impl_->setCells(items);
        impl_->widget->update(impl_->gridDirtyRect());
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
        impl_->startFrames(false);
    }
    impl_->gridDirty = true;
    impl_->widget->update(impl_->gridDirtyRect());
}

void QtLauncherWindow::showDragImage(const std::optional<RudidiveItem>& item) {
    if (FrameLog* log = FrameLog::instance(); log && item.has_value() != impl_->dragImageItem.has_value()) {
        log->mark(item ? "drag-start" : "drag-end");
    }
    impl_->dragImageItem = item;
    impl_->dragImage = {};
    impl_->widget->update();
    if (!item) {
        impl_->endPointerGrab();
    } else if (!impl_->pointerGrabbed && impl_->widget->isVisible()) {
        // The window keeps the pointer until the drag ends, wherever it goes.
        impl_->widget->grabMouse();
        impl_->pointerGrabbed = true;
        impl_->pointerInFolderGrid = impl_->showingFolder() && impl_->gridClip().contains(fromQt(impl_->pointer));
    }
}

void QtLauncherWindow::showHiddenCell(std::optional<int> index) {
    impl_->hiddenCell = index;
    impl_->gridDirty = true;
    impl_->widget->update(impl_->gridDirtyRect());
}

void QtLauncherWindow::showCreationBubble(int cellIndex, BubblePhase phase, Duration) {
    double scale = 1;
    double opacity = 0;
    if (impl_->bubble) {
        std::tie(scale, opacity) = impl_->bubbleScaleAndOpacity();
    }
    impl_->bubble = Impl::Bubble{cellIndex, phase, scale, opacity, {}};
    impl_->bubble->clock.start();
    impl_->startFrames(false);
}

// FolderPanelView

void QtLauncherWindow::showFolderPanelStep(Step step, std::optional<Rect> rect) {
    auto& panel = impl_->panel;
    if (FrameLog* log = FrameLog::instance()) {
        switch (step) {
            case Step::present:
                log->mark("panel-present");
                break;
            case Step::dismiss:
                log->mark("panel-dismiss");
                break;
            case Step::hidden:
                log->mark("panel-hidden");
                break;
            case Step::headerIn:
            case Step::gridIn:
                break;
        }
    }
    switch (step) {
        case Step::present:
        case Step::dismiss:
            panel.step = step;
            panel.rect = rect;
            panel.clock.start();
            panel.headerClock.reset();
            panel.gridClock.reset();
            break;
        case Step::headerIn:
            panel.headerClock.emplace();
            panel.headerClock->start();
            break;
        case Step::gridIn:
            panel.gridClock.emplace();
            panel.gridClock->start();
            break;
        case Step::hidden:
            panel.step = Step::hidden;
            panel.gridSnapshot = {};
            if (!impl_->showingFolder() && impl_->chromeOpacity() < 1) {
                impl_->chromeFade = Impl::Fade{ArrangingAnimations::kChromeIn, {}};
                impl_->chromeFade->clock.start();
            }
            break;
    }
    impl_->placeTitleField();
    impl_->startFrames();
}

void QtLauncherWindow::showFolderTitle(const QString& title) {
    impl_->folderTitle = title;
    if (impl_->titleField->text() != title) {
        impl_->titleField->setText(title);
    }
    impl_->widget->update();
}

}  // namespace tb
