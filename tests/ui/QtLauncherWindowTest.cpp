/*
 * Drives the launcher window with real Qt input events, each sent at once with sendEvent, and
 * checks three things: what the window draws, what state the launcher session reaches, and what
 * ends up in the stored layout. Each test builds a UiWorld, shows it, then moves the world's
 * virtual scheduler forward so debounces, taps and animations finish at known times, and polls
 * with waitUntil wherever real Qt paints have to land first. Pixels are checked by sampling icon
 * centres against colourOf(i), either in a fresh grab or in the window's backing-store buffer,
 * which holds only what paint events actually produced. The helpers near the top (sendKey, click,
 * press/moveTo/release, Hand) build the input sequences, and PaintCounter records repaint regions
 * so a test can keep updates inside expected areas. The frame-timing tests print medians and
 * percentiles and put an upper bound on the median.
 */
#include "UiTestWorld.h"

#include "launcher/LauncherAnimations.h"
#include "launcher/LauncherRootLayout.h"
#include "launcher/PageIndicatorGeometry.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace tb::test {
namespace {

// Sends a press and then a release straight to `target`, without the event loop, so the key has
// been handled by the time this returns. `text` carries the typed character; keys such as arrows,
// Return and Escape pass an empty string.
void sendKey(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// A left click at `at` in widget coordinates. The global position comes from mapToGlobal so that
// both positions agree. The release reports NoButton as still held, because the left button is up
// afterwards.
void click(QWidget& widget, QPointF at) {
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// Event filter that records every paint event the watched widget receives. `regions` keeps each
// event's bounding rectangle, for counting and containment checks. `areas` keeps the exact region,
// for subtraction against an allowed region.
class PaintCounter final : public QObject {
public:
    std::vector<QRect> regions;
    std::vector<QRegion> areas;

protected:
    // Returns false for every event, so watching never stops the widget from painting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
            areas.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
};

// The widget that has the keyboard in the window: the search field or the window itself.
QWidget* keyTarget(QWidget& window) {
    // Falls back to the window itself when nothing inside it has focus, which is where a key press
    // would go in that case.
    QWidget* focused = window.focusWidget();
    return focused ? focused : &window;
}

TEST(QtLauncherWindowGrid, DrawsEveryCellsIconAtItsFrame) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    const QImage shot = world.grab();
    // The pair reads (painted, shown): all 12 cells are shown, and every one of them has drawn its
    // icon.
    EXPECT_EQ(world.window->paintedIcons(), std::make_pair(12, 12));
    for (int i = 0; i < 12; ++i) {
        const QPoint centre = world.iconCentre(i);
        EXPECT_TRUE(sameColour(colourAt(shot, centre), colourOf(i)))
            << "cell " << i << " at " << centre.x() << "," << centre.y() << " shows "
            << colourAt(shot, centre).name().toStdString();
    }
    // Between two icons of a row there is no icon colour: the cells are where the geometry says.
    const QPoint between((world.iconCentre(0).x() + world.iconCentre(1).x()) / 2, world.iconCentre(0).y());
    // The sample point is the integer midpoint of icons 0 and 1 on the first row. No icon colour
    // may come within 30 of it, so the gap shows the background and not a misplaced icon.
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(sameColour(colourAt(shot, between), colourOf(i), 30));
    }
}

TEST(QtLauncherWindowGrid, LateIconNeverLandsOnACellThatNowShowsAnotherItem) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    // Before any icon is in, the search leaves app7 alone in the first cell; app0's icon, asked
    // for by the first cell earlier, arrives afterwards.
    QWidget* field = keyTarget(world.widget());
    // Typing "7" before any icon has loaded makes the first cell show app7 once the debounce has
    // run, while app0's icon request from that cell is still outstanding.
    sendKey(field, Qt::Key_7, QStringLiteral("7"));
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    ASSERT_EQ(ids(world.launcher().filteredItems()), QStringList{QStringLiteral("app7")});
    ASSERT_TRUE(world.waitForIcons());
    // Emits the icon-ready signal by hand with app0's key, standing in for a late arrival. The
    // cell now holds app7, so it must ignore this icon.
    Q_EMIT world.icons.iconReady(
        IconStore::key(world.workspace.iconFiles[QStringLiteral("/apps/app0")], world.iconPixels()));
    QCoreApplication::processEvents();
    const QImage shot = world.grab();
    EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(7)));
    EXPECT_FALSE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(0), 30));
    // Only one cell is shown after the search, and it has painted exactly one icon.
    EXPECT_EQ(world.window->paintedIcons(), std::make_pair(1, 1));
}

TEST(QtLauncherWindowInput, TypingInTheFieldSearchesAndKeysReachTheLauncher) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    // The search field is the only QLineEdit the test expects to find in the launcher window at
    // this point.
    auto* field = world.widget().findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(world.widget().focusWidget(), field) << "the field takes the keyboard when shown";

    sendKey(field, Qt::Key_1, QStringLiteral("1"));
    sendKey(field, Qt::Key_1, QStringLiteral("1"));
    // The field updates at once, but the launcher's search text only changes once the debounce
    // interval has passed on the virtual clock.
    EXPECT_EQ(field->text(), QStringLiteral("11"));
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    EXPECT_EQ(world.session->state().searchText(), QStringLiteral("11"));
    // Of app0 to app11, only app11 is left in the filtered list for "11".
    EXPECT_EQ(ids(world.launcher().filteredItems()), QStringList{QStringLiteral("app11")});

    // Arrows and Return from the field go to the launcher, not to the field's cursor.
    sendKey(field, Qt::Key_Right);
    // Right arrow moves the launcher's selection instead of the field's cursor, so the text is
    // unchanged and a selection index now exists.
    EXPECT_EQ(field->text(), QStringLiteral("11"));
    ASSERT_TRUE(world.session->state().selectedIndex().has_value());
    // Return goes to whichever widget has focus. The one-second advance lets the launcher carry
    // out its open of the selected app11.
    sendKey(keyTarget(world.widget()), Qt::Key_Return);
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(world.workspace.opened, QStringList{QStringLiteral("/apps/app11")});
}

TEST(QtLauncherWindowInput, TypingWhileTheGridHasTheKeyboardLandsInTheField) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    auto* field = world.widget().findChild<QLineEdit*>();
    // A press on the grid's empty part gives the grid the keyboard.
    const Rect grid = world.launcher().shownGridFrame();
    // A point 5 in from the grid frame's bottom-right corner. With 12 items on a 7-column page,
    // the items fill fewer than two rows, so this spot holds no icon.
    const QPointF empty(grid.maxX() - 5, grid.maxY() - 5);
    click(world.widget(), empty);
    // Runs the scheduler work that is already due, without moving the clock, so the press is
    // handled.
    world.scheduler.runReady();
    ASSERT_EQ(world.session->state().responder(), Responder::grid);
    ASSERT_NE(world.widget().focusWidget(), field);

    // A digit typed while the grid has the keyboard moves focus to the field and lands there as
    // text.
    sendKey(keyTarget(world.widget()), Qt::Key_4, QStringLiteral("4"));
    EXPECT_EQ(field->text(), QStringLiteral("4"));
    EXPECT_EQ(world.widget().focusWidget(), field);
    // Focus is now on the field, so keyTarget returns the field and this key goes straight to it.
    sendKey(keyTarget(world.widget()), Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("41")) << "the second key edits the field, once";
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    EXPECT_EQ(world.session->state().searchText(), QStringLiteral("41"));
}

TEST(QtLauncherWindowInput, EscapeClearsTheSearchThenHidesTheWindow) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    auto* field = world.widget().findChild<QLineEdit*>();
    sendKey(field, Qt::Key_3, QStringLiteral("3"));
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    ASSERT_TRUE(world.launcher().isSearching());

    // The first Escape only clears the search: the field empties, filtering stops and the window
    // stays up.
    sendKey(keyTarget(world.widget()), Qt::Key_Escape);
    world.scheduler.runReady();
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(world.launcher().isSearching());
    EXPECT_TRUE(world.widget().isVisible());

    // The second Escape, with nothing left to clear, hides the window. It disappears only once the
    // zoom-out animation's end time has passed.
    sendKey(keyTarget(world.widget()), Qt::Key_Escape);
    world.scheduler.advance(WindowAnimations::kZoomOut.endTime());
    EXPECT_FALSE(world.widget().isVisible());
}

TEST(QtLauncherWindowInput, CloseRequestsRunTheAnimatedHideOnce) {
    UiWorld world(3);
    ASSERT_TRUE(world.show());
    // The window manager's close (and Ctrl+W) must not close at once: the launcher zooms out first.
    world.widget().close();
    EXPECT_TRUE(world.widget().isVisible());
    EXPECT_TRUE(world.session->isClosingWithAnimation());
    // Ctrl+W arrives during the hide that is already running. The assertions below check that it
    // adds nothing to that hide.
    sendKey(keyTarget(world.widget()), Qt::Key_W, QString(), Qt::ControlModifier);
    world.scheduler.advance(WindowAnimations::kZoomOut.endTime());
    EXPECT_FALSE(world.widget().isVisible());
    EXPECT_FALSE(world.session->isClosingWithAnimation());
    // Shown again, it stays: no second hide was queued by the repeated request.
    ASSERT_TRUE(world.show());
    world.scheduler.advance(seconds(1));
    EXPECT_TRUE(world.widget().isVisible());
}

TEST(QtLauncherWindowPaging, PageDotClickTurnsThePageAndTheTransitionCompletes) {
    // Seven by five gives 35 cells a page, so 40 items need two pages.
    UiWorld world(40);  // two pages of 7 × 5
    ASSERT_TRUE(world.show());
    ASSERT_EQ(world.launcher().displayedPages().size(), 2u);
    const Rect control = world.launcher().rootLayout().pageControl;
    // dotRect gives dot 1 of 2 in the control's own coordinates. The click adds the control's
    // origin to convert it into window coordinates.
    const Rect dot = PageIndicatorGeometry::dotRect(1, 2, control.size);
    click(world.widget(), QPointF(control.minX() + dot.midX(), control.minY() + dot.midY()));
    // The page index changes as soon as the dot is clicked, while the slide to that page is still
    // settling.
    EXPECT_EQ(world.launcher().displayedPageIndex(), 1);
    EXPECT_TRUE(world.launcher().isPageTransitionSettling());
    EXPECT_TRUE(world.waitUntilSettled());
    ASSERT_TRUE(world.waitForIcons());
    // The second page's first cell is app35.
    EXPECT_TRUE(sameColour(colourAt(world.grab(), world.iconCentre(0)), colourOf(35)));
}

// One wheel case: `name` becomes the test's suffix, `angleDelta` is the wheel's turn, and the
// launcher starts on `startPage` and should end on `expectedPage`.
struct WheelCase {
    const char* name;
    QPoint angleDelta;
    int startPage;
    int expectedPage;
};

class QtLauncherWindowWheel : public testing::TestWithParam<WheelCase> {};

TEST_P(QtLauncherWindowWheel, TurnsPagesTheWayTheWheelRolls) {
    const WheelCase& c = GetParam();
    // 80 items at 35 per page need three pages: 35, 35 and 10.
    UiWorld world(80);  // three pages
    ASSERT_TRUE(world.show());
    // The wheel is sent only after the move to the start page has settled, so it acts on that
    // page.
    if (c.startPage != 0) {
        world.launcher().goToPage(c.startPage);
        ASSERT_TRUE(world.waitUntilSettled());
    }
    QWidget& widget = world.widget();
    const QPointF at = widget.rect().center();
    // Only `angleDelta` carries the turn. The pixel delta is empty, as with a notched mouse wheel.
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), c.angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(100000);
    QCoreApplication::sendEvent(&widget, &wheel);
    // The page changes as the event is handled. The settle check that follows makes sure the slide
    // also finishes.
    EXPECT_EQ(world.launcher().displayedPageIndex(), c.expectedPage);
    EXPECT_TRUE(world.waitUntilSettled());
}

// Rolling down turns to the next page, and rolling up turns back. Rolling up on the first page
// keeps page 0, because there is no earlier page.
INSTANTIATE_TEST_SUITE_P(Directions, QtLauncherWindowWheel,
                         testing::Values(WheelCase{"down_next", {0, -120}, 0, 1},
                                         WheelCase{"up_previous", {0, 120}, 1, 0},
                                         WheelCase{"up_on_first_stays", {0, 120}, 0, 0}),
                         [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// What the window's own buffer holds: the pixels the window system is sent.
QImage windowBuffer(QWidget& widget) {
    // Reads the backing store's paint device. This only works when the device is a QImage;
    // otherwise the result is a null image, which the callers assert against.
    const QPaintDevice* device = widget.backingStore()->paintDevice();
    // copy() takes a deep copy, so paints that happen later cannot change the picture a test is
    // holding.
    return device != nullptr && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->copy()
                                                                      : QImage();
}

TEST(QtLauncherWindowFrames, TheZoomInDrawsOverTheWallpaperPutUpEarly) {
    UiWorld world(12);
    // Puts the window up with only its wallpaper before the launcher's show. The five seconds are
    // passed through to presentEarly as they stand.
    world.window->presentEarly(std::chrono::seconds(5));
    ASSERT_TRUE(world.widget().isVisible());
    const QImage early = windowBuffer(world.widget());
    ASSERT_FALSE(early.isNull());
    // The window holds the wallpaper alone; a picture taken of it paints it afresh, the same.
    const QImage taken = world.grab();
    const QRect area = world.widget().rect();
    // Samples three points: two corners, each inset by 3, and the centre. The buffer must be
    // opaque there and must match a fresh grab to within 2.
    for (const QPoint at : {area.topLeft() + QPoint(3, 3), area.center(), area.bottomRight() - QPoint(3, 3)}) {
        EXPECT_EQ(colourAt(early, at).alpha(), 255);
        EXPECT_TRUE(sameColour(colourAt(taken, at), colourAt(early, at), 2)) << at.x() << "," << at.y();
    }
    // The launcher's show zooms its content in over that wallpaper: once it has ended, the window
    // shows what a full repaint shows, icons and wallpaper alike.
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    // The buffer changes only through real paint events, so this loop keeps processing events
    // until the window has painted all 12 icons itself.
    ASSERT_TRUE(world.waitUntil([&] {
        QCoreApplication::processEvents();
        return world.window->paintedIcons() == std::make_pair(12, 12);
    }));
    const QImage shown = windowBuffer(world.widget());
    const QImage again = world.grab();
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(sameColour(colourAt(shown, world.iconCentre(i)), colourOf(i))) << "cell " << i;
    }
    // At the two corners the finished frame must match both a fresh full repaint and the early
    // wallpaper, so the zoom left the background as it was.
    for (const QPoint at : {area.topLeft() + QPoint(3, 3), area.bottomRight() - QPoint(3, 3)}) {
        EXPECT_TRUE(sameColour(colourAt(shown, at), colourAt(again, at), 2)) << at.x() << "," << at.y();
        EXPECT_TRUE(sameColour(colourAt(shown, at), colourAt(early, at), 2)) << at.x() << "," << at.y();
    }
}

// The pixels of `area` that differ clearly between two pictures.
int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    // Counts pixels whose colours differ by more than 40 across the inclusive range from `area`'s
    // top-left to its bottom-right. For a 100 by 16 strip, that means up to 1600 pixels are
    // compared.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += sameColour(colourAt(a, {x, y}), colourAt(b, {x, y}), 40) ? 0 : 1;
        }
    }
    return count;
}

TEST(QtLauncherWindowFrames, TitlesAskedForBeforeTheZoomInAreAllDrawnOnceItHasRun) {
    // As the program starts: the wallpaper goes up first, then the launcher is made, and its grid
    // asks for the shown page's titles while the zoom-in has not begun.
    UiWorld world(12, {}, {}, false);
    // The wallpaper goes up before the session is attached, matching the start-up order that the
    // test's opening comment describes.
    world.window->presentEarly(std::chrono::seconds(5));
    ASSERT_TRUE(world.widget().isVisible());
    const QImage early = windowBuffer(world.widget());
    ASSERT_FALSE(early.isNull());
    // The world was built with false as its fourth argument, and the session is attached here by
    // hand, after the early present.
    world.window->attach(*world.session);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    const Rect grid = world.launcher().shownGridFrame();
    // The flow geometry is computed for the shown grid's width, so frameOfItem returns cell frames
    // relative to the grid's origin.
    const FlowLayoutGeometry geometry(world.launcher().flowLayout(), grid.size.width);
    // The strip under a cell's icon where its title goes.
    const auto titleBand = [&](int index) {
        const Rect cell = geometry.frameOfItem(index);
        // The icon's side is the smaller of the cell's width and its height minus the title band.
        // For a 100 by 120 cell with a band of 20, the side is 100.
        const double side = std::min(cell.size.width, cell.size.height - grid::kTitleBand);
        // The icon is taken to start 8 below the cell's top. In the example above, the icon's
        // bottom lies 108 below the cell's top, and the title strip starts 3 further down, 16 rows
        // tall and as wide as the cell.
        const int iconBottom = static_cast<int>(grid.minY() + cell.minY() + 8 + side);
        return QRect(static_cast<int>(grid.minX() + cell.minX()), iconBottom + 3, static_cast<int>(cell.size.width),
                     16);
    };
    // Every cell's title is on screen: white text over the wallpaper under each icon.
    ASSERT_TRUE(world.waitUntil([&] {
        QCoreApplication::processEvents();
        const QImage shown = windowBuffer(world.widget());
        for (int i = 0; i < 12; ++i) {
            // Fewer than 20 pixels that differ clearly from the early wallpaper means that cell's
            // title has not been drawn yet.
            if (differingPixels(shown, early, titleBand(i)) < 20) {
                return false;
            }
        }
        return true;
    }));
}

TEST(QtLauncherWindowPaging, ATurnSlidesAwayThePageOnScreenThoughItsPictureWasNeverMade) {
    UiWorld world(40);  // two pages of 7 × 5
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());  // still frames: the cells are drawn straight in
    const Rect control = world.launcher().rootLayout().pageControl;
    const Rect dot = PageIndicatorGeometry::dotRect(1, 2, control.size);
    // The counter is there only to notice the first paint after the click, which is the
    // transition's first frame.
    PaintCounter counter;
    world.widget().installEventFilter(&counter);
    click(world.widget(), QPointF(control.minX() + dot.midX(), control.minY() + dot.midY()));
    ASSERT_TRUE(world.launcher().isPageTransitionSettling());
    // The test waits for a real paint event rather than grabbing, because a grab would repaint the
    // window afresh and hide what the transition actually drew.
    ASSERT_TRUE(world.waitUntil([&] {
        QCoreApplication::processEvents();
        return !counter.regions.empty();
    }));
    world.widget().removeEventFilter(&counter);
    // The transition's first frame: the first page, barely moved, is on its way out.
    const QImage frame = windowBuffer(world.widget());
    const QPoint first = world.iconCentre(0);
    bool outgoingShown = false;
    // Scans icon 0's row from the left edge up to icon 1's centre. The outgoing page may already
    // have shifted a little, so the icon need not sit exactly at its old centre.
    for (int x = 0; x < world.iconCentre(1).x() && !outgoingShown; ++x) {
        outgoingShown = sameColour(colourAt(frame, {x, first.y()}), colourOf(0), 12);
    }
    EXPECT_TRUE(outgoingShown) << "the first page's first icon is in the frame";
    EXPECT_TRUE(world.waitUntilSettled());
}

TEST(QtLauncherWindowPaging, TransitionFramesStayCheapAtFullHd) {
    UiWorld world(80);
    ASSERT_TRUE(world.show());
    // Resizes the window to full HD. The session's root size must follow, so the frame figures
    // below are measured at 1920 by 1080.
    world.widget().setGeometry(0, 0, 1920, 1080);
    ASSERT_EQ(world.session->rootSize(), (Size{1920, 1080}));
    ASSERT_TRUE(world.waitForIcons());
    // Frame recording is switched on again before each measured phase. Each phase's figures are
    // read from recordedFrameTimes after that phase has run.
    world.window->setFrameTimeRecording(true);
    std::vector<double> starts;  // the launcher's page change with the window's new page picture
    // Visits 1, 2, 1 and 0 across the three pages, so the transition runs both forwards and
    // backwards.
    for (const int page : {1, 2, 1, 0}) {
        QElapsedTimer start;
        start.start();
        ASSERT_TRUE(world.launcher().goToPage(page));
        // Nanoseconds divided by 1e6 give milliseconds; 2,500,000 ns prints as 2.50 ms.
        starts.push_back(static_cast<double>(start.nsecsElapsed()) / 1e6);
        ASSERT_TRUE(world.waitUntilSettled());
    }
    std::printf("page change until the transition runs: %.2f %.2f %.2f %.2f ms\n", starts[0], starts[1], starts[2],
                starts[3]);
    std::vector<double> frames = world.window->recordedFrameTimes();
    ASSERT_GE(frames.size(), 10u);
    std::sort(frames.begin(), frames.end());
    // The sorted list's middle entry is the median. With 40 frames that is index 20, and the p95
    // entry is index 38 (40 × 95 / 100).
    const double median = frames[frames.size() / 2];
    const double p95 = frames[frames.size() * 95 / 100];
    std::printf("page transition frames at 1920 x 1080: %zu frames, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                frames.size(), median, p95, frames.back());
    // A frame draws cached pictures; re-laying out or re-rendering icons each frame costs many
    // times this.
    EXPECT_LT(median, 8.0);

    // The zoom repaints the whole window each frame: the wallpaper and the scaled content picture.
    world.window->setFrameTimeRecording(true);
    // Runs the zoom-in directly, without hiding first, so only the zoom's own frames are measured.
    world.window->runShowAnimation(WindowAnimations::kZoomIn);
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    frames = world.window->recordedFrameTimes();
    ASSERT_GE(frames.size(), 3u);
    std::sort(frames.begin(), frames.end());
    std::printf("zoom frames at 1920 x 1080: %zu frames, median %.2f ms, p95 %.2f ms, max %.2f ms\n", frames.size(),
                frames[frames.size() / 2], frames[frames.size() * 95 / 100], frames.back());
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// Mouse press with an explicit event time, given in seconds and sent in milliseconds: 10.0 becomes
// 10000. The launcher's tap and drag handling sees these times rather than the wall clock.
void press(QWidget& widget, QPointF at, double seconds) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    event.setTimestamp(static_cast<quint64>(seconds * 1000));
    QCoreApplication::sendEvent(&widget, &event);
}
void moveTo(QWidget& widget, QPointF at, double seconds) {
    // A move made while the left button is held: no button changes, but LeftButton is reported as
    // down.
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(static_cast<quint64>(seconds * 1000));
    QCoreApplication::sendEvent(&widget, &event);
}
// The release of the left button, with its own time, so the gap between press and release is fixed
// by the test.
void release(QWidget& widget, QPointF at, double seconds) {
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    event.setTimestamp(static_cast<quint64>(seconds * 1000));
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(QtLauncherWindowPointer, ClickOnAnIconOpensThatApplication) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    // Row two, so a mix-up of window and grid coordinates would hit another cell or none.
    const QPoint centre = world.iconCentre(9);
    press(world.widget(), centre, 10.0);
    // The release comes 50 ms after the press at the same spot, so the launcher sees a short tap.
    release(world.widget(), centre, 10.05);
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(world.workspace.opened, QStringList{QStringLiteral("/apps/app9")});
}

TEST(QtLauncherWindowPointer, ClickOnTheBackgroundHidesTheLauncher) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    const Rect control = world.launcher().rootLayout().pageControl;
    // A point 40 below the page control, halfway across the window, which is taken to be empty
    // background.
    const QPointF below(world.widget().width() / 2.0, control.maxY() + 40);
    press(world.widget(), below, 10.0);
    release(world.widget(), below, 10.05);
    // Waits for the zoom-out's end time plus 0.1 s of margin before checking that the window has
    // hidden.
    world.scheduler.advance(WindowAnimations::kZoomOut.endTime() + seconds(0.1));
    EXPECT_FALSE(world.widget().isVisible());
    EXPECT_TRUE(world.workspace.opened.isEmpty());
}

TEST(QtLauncherWindowPointer, DraggedItemLandsWhereItIsDroppedAndTheCellsFollow) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    // Into a gap of the first row: the dragged item moves there after a short rest.
    const QPoint from = world.iconCentre(0);
    // The drop point is halfway between icons 3 and 4 on the first row.
    const QPoint to((world.iconCentre(3).x() + world.iconCentre(4).x()) / 2, world.iconCentre(3).y());
    press(world.widget(), from, 10.0);
    double t = 10.0;
    // Ten moves 20 ms apart, with the scheduler advanced by the same amount each time, carry the
    // item from `from` to `to` in 0.2 s. The fifth move lands halfway.
    for (int step = 1; step <= 10; ++step) {
        t += 0.02;
        moveTo(world.widget(), QPointF(from) + (QPointF(to) - QPointF(from)) * step / 10.0, t);
        world.scheduler.advance(seconds(0.02));
    }
    ASSERT_TRUE(world.session->state().isDragSessionActive());
    // The pointer rests 0.3 s on the gap before release, so the launcher can move the item there
    // before the drop.
    world.scheduler.advance(seconds(0.3));
    release(world.widget(), to, t + 0.3);
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    const QStringList shown = ids(world.launcher().filteredItems());
    // app0 must have left the first cells; index 2 or earlier would mean it never moved past icon
    // 3.
    ASSERT_GT(shown.indexOf(QStringLiteral("app0")), 2) << shown.join(' ').toStdString();
    // The stored first page must equal what is shown, so the drop was written through to the
    // store.
    EXPECT_EQ(ids(world.store.roots[0].children()), shown);
    ASSERT_TRUE(world.waitForIcons());
    // Every cell draws the item the launcher now has there.
    const QImage shot = world.grab();
    for (int i = 0; i < 12; ++i) {
        // mid(3) drops the three-letter "app" prefix, so "app11" gives 11, and colourOf(11) is
        // that item's icon colour.
        const int app = shown[i].mid(3).toInt();
        EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(i)), colourOf(app))) << "cell " << i;
    }
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// The view is told things in orders the launcher does not use today (indexes past the end,
// steps without their start, calls while hidden); it must neither crash nor draw a cell that
// is not there.
TEST(QtLauncherWindowRobustness, OddCallOrdersNeitherCrashNorInventCells) {
    UiWorld world(6);
    QtLauncherWindow& view = *world.window;
    using Step = FolderPanelView::Step;
    using Phase = ItemDragView::BubblePhase;
    // Hidden: a page transition is shown at once, as its contract allows.
    EXPECT_FALSE(view.runPageTransition(1, +1, 0, seconds(0.4)));
    ASSERT_TRUE(world.show());
    // Each call passes odd input: negative or out-of-range indexes, phases without their start,
    // empty options, a far-off offset, an empty reload. The list ends with a reload of the real
    // items.
    const std::vector<std::function<void()>> calls = {
        [&] { view.moveGridItem(-1, 99, LauncherAnimations::kItemMove); },
        [&] { view.moveGridItem(0, 5, std::nullopt); },
        [&] { view.insertGridItem(42, LauncherAnimations::kItemMove); },
        [&] { view.showHiddenCell(100); },
        [&] { view.showSelection(1000); },
        [&] { view.showCreationBubble(77, Phase::cancel, seconds(0.1)); },
        [&] { view.showCreationBubble(2, Phase::grow, seconds(0.5)); },
        [&] { view.showFolderPanelStep(Step::gridIn, std::nullopt); },
        [&] { view.showFolderPanelStep(Step::dismiss, Rect::make(10, 10, 60, 60)); },
        [&] { view.showFolderPanelStep(Step::hidden, std::nullopt); },
        [&] { view.showFolder(std::nullopt); },
        [&] { view.showDragImage(app(QStringLiteral("app3"))); },
        [&] { view.showDragImage(std::nullopt); },
        [&] { view.springBackMovedView(LauncherAnimations::springBack(120)); },
        [&] { view.setMovedViewOffset(-3000); },
        [&] { view.showEditMode(true); },
        [&] { view.showEditMode(false); },
        [&] { view.showPageControl(0, 5); },
        [&] { view.reloadGrid({}); },
        [&] { view.reloadGrid(world.launcher().filteredItems()); },
    };
    // After each call, a grab forces a full paint. The painted count may never exceed the shown
    // count, and neither may exceed the world's 6 items.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i]();
        world.grab();
        const auto [painted, shown] = view.paintedIcons();
        EXPECT_LE(painted, shown) << "after call " << i;
        EXPECT_LE(shown, 6) << "after call " << i;
    }
    // Whatever these calls started must also come to an end.
    EXPECT_TRUE(world.waitUntil([&] { return !view.isAnimating(); }));
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// Returns the first action whose text matches exactly, or nullptr when the menu has no such entry.
QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

TEST(QtLauncherWindowMenus, TheSettingsButtonsMenuRunsSettingsHelpAndQuit) {
    // Each hook appends its name, so the test can check both which hooks ran and in what order.
    QStringList asked;
    LauncherViewController::AppHooks app;
    app.openHelp = [&] { asked << QStringLiteral("help"); };
    app.quit = [&] { asked << QStringLiteral("quit"); };
    app.showSettings = [&] { asked << QStringLiteral("settings"); };
    app.checkForUpdates = [&] { asked << QStringLiteral("updates"); };
    UiWorld world(6, {}, app);
    ASSERT_TRUE(world.show());
    // The settings button is the root layout's menu container; the click lands at its centre.
    const Rect button = world.launcher().rootLayout().menuContainer;
    click(world.widget(), QPointF(button.midX(), button.midY()));
    QMenu* menu = nullptr;
    // Takes the visible menu among the window's child menus. If more than one is visible, the last
    // one found wins.
    ASSERT_TRUE(world.waitUntil([&] {
        for (QMenu* candidate : world.widget().findChildren<QMenu*>()) {
            if (candidate->isVisible()) {
                menu = candidate;
            }
        }
        return menu != nullptr;
    }));
    // Right under the button, its left edges lined up.
    const QPoint below = world.widget().mapToGlobal(QPoint(int(button.minX()), int(button.maxY() + 5)));
    EXPECT_EQ(menu->pos(), below);
    QAction* settings = actionTitled(*menu, QStringLiteral("Settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isEnabled());
    // A check-for-updates hook is supplied, yet the menu offers no entry with that title.
    EXPECT_EQ(actionTitled(*menu, QStringLiteral("Check for Updates")), nullptr);

    // Each trigger is followed by a second of scheduler time, in case the launcher runs the hook
    // through the scheduler.
    settings->trigger();
    world.scheduler.advance(seconds(1));
    actionTitled(*menu, QStringLiteral("Help"))->trigger();
    world.scheduler.advance(seconds(1));
    actionTitled(*menu, QStringLiteral("Quit"))->trigger();
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("settings"), QStringLiteral("help"), QStringLiteral("quit")}));
}

TEST(QtLauncherWindowMenus, AnItemsMenuOpensThatItem) {
    UiWorld world(6);
    ASSERT_TRUE(world.show());
    // Opens item 2's menu directly through the launcher, without a right click.
    world.launcher().showItemMenu(2);
    QMenu* menu = nullptr;
    ASSERT_TRUE(world.waitUntil([&] {
        for (QMenu* candidate : world.widget().findChildren<QMenu*>()) {
            if (candidate->isVisible()) {
                menu = candidate;
            }
        }
        return menu != nullptr;
    }));
    QAction* open = actionTitled(*menu, QStringLiteral("Open"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(world.workspace.opened, QStringList{QStringLiteral("/apps/app2")});
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// The left button as a person moves it: pressed, carried in small steps while the launcher's
// time runs with it, released. Times are the events' own, in seconds.
struct Hand {
    // The world whose widget and scheduler the hand acts on.
    UiWorld& world;
    // The current event time in seconds. Every move and release adds to it, so events always carry
    // rising times.
    double t = 10.0;

    void down(QPointF at) { press(world.widget(), at, t); }
    // Each step advances the time by 20 ms, moves step/steps of the way from `from` to `to`, and
    // advances the scheduler by the same 20 ms. With 10 steps from (0,0) to (100,0), the first
    // move lands at (10,0).
    void carry(QPointF from, QPointF to, int steps = 10) {
        for (int step = 1; step <= steps; ++step) {
            t += 0.02;
            moveTo(world.widget(), from + (to - from) * step / double(steps), t);
            world.scheduler.advance(seconds(0.02));
        }
    }
    // Held still at `at` (a pointer at rest still reports where it is) until `done`, the
    // launcher's time and the window's frames running along, within the usual deadline.
    bool restUntil(QPointF at, const std::function<bool()>& done) {
        // Alternates a 1-point sideways nudge with none (++step % 2 gives 1, 0, 1, ...), so each
        // move reports a position the pointer has not just reported.
        int step = 0;
        return world.waitUntil([&] {
            // Checks before moving, so a condition already met adds no further event or time.
            if (done()) {
                return true;
            }
            // Each wait moves time forward by 50 ms on both the event clock and the scheduler.
            t += 0.05;
            moveTo(world.widget(), at + QPointF(++step % 2, 0), t);
            world.scheduler.advance(seconds(0.05));
            return done();
        });
    }
    void up(QPointF at) {
        // The release comes 20 ms after the last event. The following second of scheduler time
        // lets the drop or tap finish.
        t += 0.02;
        release(world.widget(), at, t);
        world.scheduler.advance(seconds(1));
    }
};

QStringList firstPageIds(const UiWorld& world) {
    // Reads the stored layout's first page, not the filtered items on screen.
    return ids(world.store.roots[0].children());
}

QLineEdit* folderNameField(UiWorld& world) {
    for (QLineEdit* edit : world.widget().findChildren<QLineEdit*>()) {
        // Finds the folder panel's name field by its accessible name, since the window may also
        // hold the search field.
        if (edit->accessibleName() == QStringLiteral("Folder Name")) {
            return edit;
        }
    }
    return nullptr;
}

// However a drag ends without a drop, the carried item is back in its cell, the stored layout
// is as it was, the window no longer holds the pointer and no picture of the item is left.
TEST(QtLauncherWindowDrag, ADragCalledOffPutsTheItemBack) {
    struct Case {
        const char* name;
        // Ends the drag in a different way for each case, after the item has been carried to the
        // gap.
        std::function<void(UiWorld&, Hand&)> callOff;
    };
    const Case cases[] = {
        {"escape", [](UiWorld& w, Hand&) { sendKey(keyTarget(w.widget()), Qt::Key_Escape); }},
        {"released outside the grid",
         [](UiWorld& w, Hand& hand) {
             const Rect search = w.launcher().rootLayout().searchContainer;
             const QPointF outside(search.midX(), search.midY());
             // Carries the item from the gap over the search field in four steps and releases it
             // there, outside the grid.
             hand.carry(hand.world.iconCentre(4), outside, 4);
             hand.up(outside);
         }},
        {"hidden", [](UiWorld& w, Hand&) { w.session->toggleLauncher(); }},
        {"another window takes the keyboard",
         [](UiWorld& w, Hand&) {
             // WA_DeleteOnClose makes close() free the other window, so it is not left behind
             // between cases.
             auto* other = new QWidget;
             other->setAttribute(Qt::WA_DeleteOnClose);
             other->resize(100, 100);
             other->show();
             other->windowHandle()->requestActivate();
             // Waits until the launcher has lost activation, so the call-off really comes from the
             // other window.
             EXPECT_TRUE(w.waitUntil([&] { return !w.widget().isActiveWindow(); }));
             other->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld world(12);
        ASSERT_TRUE(world.show());
        // The launcher is made active first, so that the last case can take activation away from
        // it.
        world.widget().activateWindow();
        world.widget().windowHandle()->requestActivate();
        ASSERT_TRUE(world.waitUntil([&] { return world.widget().isActiveWindow(); }));
        const QStringList before = firstPageIds(world);
        Hand hand{world};
        // The gap between icons 3 and 4 on the first row, where the carried item is meant to go.
        const QPointF gap((world.iconCentre(3).x() + world.iconCentre(4).x()) / 2.0, world.iconCentre(3).y());
        hand.down(world.iconCentre(0));
        hand.carry(world.iconCentre(0), gap);
        // Rests until app0 has left index 0, that is, until the grid has made room for it at the
        // gap.
        ASSERT_TRUE(hand.restUntil(gap, [&] { return ids(world.launcher().filteredItems()).indexOf("app0") > 0; }));
        // While an item is carried, the launcher window grabs the mouse.
        EXPECT_EQ(QWidget::mouseGrabber(), &world.widget()) << "the window holds the pointer while carrying";

        c.callOff(world, hand);
        world.scheduler.advance(seconds(1));
        EXPECT_FALSE(world.session->state().drag().has_value());
        EXPECT_FALSE(world.session->state().isDragSessionActive());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        // The shown order must be the original again, so the item went back to its cell.
        EXPECT_EQ(ids(world.launcher().filteredItems()), before);
        // A release still to come changes nothing.
        hand.up(world.iconCentre(0));
        EXPECT_EQ(firstPageIds(world), before);
        EXPECT_EQ(ids(world.launcher().filteredItems()), before);
        EXPECT_TRUE(world.workspace.opened.isEmpty());
        // In the hidden case nothing is drawn, so the pixel check is skipped.
        if (world.widget().isVisible()) {
            ASSERT_TRUE(world.waitForIcons());
            const QImage shot = world.grab();
            EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(0))) << "the item is drawn back";
        }
    }
}

TEST(QtLauncherWindowDrag, APressMovedLessThanThePlatformsDragDistanceStaysAClick) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    // The launcher uses the platform's drag threshold as it stands.
    EXPECT_EQ(world.session->itemDragDistance(), QGuiApplication::styleHints()->startDragDistance());
    Hand hand{world};
    const QPointF at = world.iconCentre(5);
    // Two points short of the threshold, and at least 1. With a threshold of 10 the press moves 8.
    const double within = std::max(1, QGuiApplication::styleHints()->startDragDistance() - 2);
    hand.down(at);
    // Two moves stay within the threshold, so no drag starts.
    hand.carry(at, at + QPointF(within, 0), 2);
    EXPECT_FALSE(world.session->state().drag().has_value());
    hand.up(at + QPointF(within, 0));
    // The release then counts as a click and opens app5.
    EXPECT_EQ(world.workspace.opened, QStringList{QStringLiteral("/apps/app5")});
}

TEST(QtLauncherWindowDrag, RestingOnAnotherIconMakesAFolderThatTakesTheDrop) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    Hand hand{world};
    const QPointF target = world.iconCentre(3);
    hand.down(world.iconCentre(0));
    hand.carry(world.iconCentre(0), target);
    // Rests on icon 3 until the folder-creation bubble has started.
    ASSERT_TRUE(hand.restUntil(
        target, [&] { return world.session->arranging().bubblePhase() != ArrangingController::BubblePhase::none; }));
    // The bubble shows on the target cell: lighter than the wallpaper just around its icon.
    ASSERT_TRUE(hand.restUntil(target, [&] { return world.session->state().openFolder().has_value(); }));
    // The new folder is open under the carried item, which still follows the pointer; the drop
    // lands inside it.
    EXPECT_TRUE(world.session->state().isItemDragMoving());
    // With the new folder open, icon positions refer to its grid, so centre 1 is a cell inside the
    // folder.
    const QPointF inFolder = world.iconCentre(1);
    hand.carry(target, inFolder);
    ASSERT_TRUE(hand.restUntil(inFolder, [&] { return !world.window->isAnimating(); }));
    EXPECT_EQ(QWidget::mouseGrabber(), &world.widget());
    hand.up(inFolder);
    // The folder is closed before the store is read, so the panel's state does not affect what is
    // checked.
    world.launcher().closeFolder();
    world.scheduler.advance(seconds(1));
    const auto& roots = world.store.roots[0].children();
    const auto folder =
        std::find_if(roots.begin(), roots.end(), [](const RudidiveItem& item) { return item.content().isFolder(); });
    ASSERT_NE(folder, roots.end()) << firstPageIds(world).join(' ').toStdString();
    QStringList inside;
    // A folder's children are pages, and each page's children are items, so all pages are
    // gathered.
    for (const RudidiveItem& folderPage : folder->children()) {
        inside += ids(folderPage.children());
    }
    // Sorted because only the folder's members are checked, not their order.
    inside.sort();
    EXPECT_EQ(inside, (QStringList{QStringLiteral("app0"), QStringLiteral("app3")}));
    EXPECT_FALSE(world.session->state().isDragSessionActive());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(QtLauncherWindowDrag, TheBubbleIsDrawnOnTheTargetWhileTheCarriedItemRests) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    // A point above icon 3's centre by 0.58 of the icon size, just past the icon's top, under
    // where the bubble's rim is expected. For a 64-pixel icon that is 37 points up.
    const QPoint corner = world.iconCentre(3) + QPoint(0, -static_cast<int>(world.iconPixels() * 0.58));
    // The colour at that point before any drag, for comparison.
    const QColor plain = colourAt(world.grab(), corner);
    Hand hand{world};
    hand.down(world.iconCentre(0));
    hand.carry(world.iconCentre(0), world.iconCentre(3));
    ASSERT_TRUE(hand.restUntil(world.iconCentre(3), [&] {
        return world.session->arranging().bubblePhase() == ArrangingController::BubblePhase::holding;
    }));
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    // Just above the target's icon, under the bubble's rim: lighter than the wallpaper was.
    const QColor withBubble = colourAt(world.grab(), corner);
    // The bubble must lighten that point by more than 15 steps of lightness.
    EXPECT_GT(withBubble.lightness(), plain.lightness() + 15)
        << plain.name().toStdString() << " → " << withBubble.name().toStdString();
    // Escape ends the drag, and the release that follows only lets go of the pointer.
    sendKey(keyTarget(world.widget()), Qt::Key_Escape);
    hand.up(world.iconCentre(3));
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// The carried item has a cell of its own in the shown grid: its own or a placeholder standing in.
bool gridMadeRoomFor(UiWorld& world, const QString& id) {
    const auto& shown = world.launcher().filteredItems();
    // A placeholder item in the shown grid also counts as room for the carried item.
    return std::any_of(shown.begin(), shown.end(),
                       [&](const RudidiveItem& item) { return item.id() == id || item.content().isPlaceholder(); });
}

// Six applications and the folder "Tools" (app6, app7) last on the first page.
UiWorld worldWithFolder() {
    // The folder is seventh, so it sits in cell 6 on the first page.
    RudidiveItem::List items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(app(QStringLiteral("app%1").arg(i)));
    }
    items.push_back(folder(QStringLiteral("f1"), QStringLiteral("Tools"),
                           {app(QStringLiteral("app6")), app(QStringLiteral("app7"))}));
    // The icon source fills a 64 by 64 image with colourOf of the number after "app". "app6" is
    // drawn in colourOf(6).
    return UiWorld({page(QStringLiteral("p0"), items)}, {}, [](const QString& id) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colourOf(id.mid(3).toInt()));
        return image;
    });
}

// Returns the stored title of folder f1 on the first page, or nullopt if that folder is no longer
// there.
std::optional<QString> storedFolderTitle(const UiWorld& world) {
    for (const RudidiveItem& item : world.store.roots[0].children()) {
        if (item.id() == QStringLiteral("f1")) {
            return item.title();
        }
    }
    return std::nullopt;
}

// Opens the folder with a click on its icon and waits until its panel stands still.
bool openToolsFolder(UiWorld& world) {
    // The folder is the seventh item, so a click on cell 6 opens it.
    click(world.widget(), world.iconCentre(6));
    world.scheduler.advance(seconds(1));
    return world.waitUntil([&] {
        QLineEdit* name = folderNameField(world);
        // Waits until the panel is open, no animation runs and its name field is visible.
        return world.session->state().openFolder() && !world.window->isAnimating() && name && name->isVisible();
    });
}

TEST(QtLauncherWindowFolder, TheOpenPanelShowsItsNameAsAnEditableFieldOnItsHeader) {
    UiWorld world = worldWithFolder();
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(openToolsFolder(world));
    QLineEdit* name = folderNameField(world);
    EXPECT_EQ(name->text(), QStringLiteral("Tools"));
    // Above the folder's grid and centred on it.
    const Rect grid = world.launcher().rootLayout().folderGrid;
    // The field's bottom must not reach below the top of the folder grid.
    EXPECT_LE(name->geometry().bottom(), grid.minY());
    EXPECT_NEAR(name->geometry().center().x(), grid.midX(), 2);
    // The folder's own items are drawn in its grid.
    ASSERT_TRUE(world.waitForIcons());
    const QImage shot = world.grab();
    // With the panel open, icon centres refer to the folder's grid, so its first two cells show
    // app6 and app7.
    EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(6)));
    EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(1)), colourOf(7)));
}

TEST(QtLauncherWindowFolder, RenamingInPlaceCommitsThroughTheLauncher) {
    struct Case {
        const char* name;
        QString typed;
        std::function<void(UiWorld&, QLineEdit&)> finish;
        QString stored;
        bool stillOpen;
    };
    // Builds a finishing step that sends a single key press and release to the name field.
    const auto pressKey = [](int key) { return [key](UiWorld&, QLineEdit& field) { sendKey(&field, key); }; };
    // Return stores the new name. Escape keeps "Tools". A blank name keeps "Tools". Moving focus
    // away stores the typed name. In every case the panel stays open.
    const Case cases[] = {
        {"return", QStringLiteral("Games"), pressKey(Qt::Key_Return), QStringLiteral("Games"), true},
        {"escape gives the name back", QStringLiteral("Games"), pressKey(Qt::Key_Escape), QStringLiteral("Tools"),
         true},
        {"an empty name keeps the old", QStringLiteral("   "), pressKey(Qt::Key_Return), QStringLiteral("Tools"), true},
        {"the field loses the keyboard", QStringLiteral("Games"),
         [](UiWorld& w, QLineEdit&) { w.widget().setFocus(Qt::MouseFocusReason); }, QStringLiteral("Games"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld world = worldWithFolder();
        ASSERT_TRUE(world.show());
        ASSERT_TRUE(openToolsFolder(world));
        QLineEdit* name = folderNameField(world);
        // The field takes focus and its text is selected, so the first typed character replaces
        // "Tools".
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        for (const QChar character : c.typed) {
            // Each character is sent as text with Key_unknown, so it is only inserted and never
            // treated as a command key.
            sendKey(name, Qt::Key_unknown, QString(character));
        }
        // The field must hold exactly what was typed, blanks included, before the finishing step
        // runs.
        ASSERT_EQ(name->text(), c.typed);
        c.finish(world, *name);
        world.scheduler.advance(seconds(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(storedFolderTitle(world), c.stored);
        // After finishing, the field shows the stored title, whether it was the new name or the
        // restored one.
        EXPECT_EQ(name->text(), c.stored);
        EXPECT_EQ(world.session->state().openFolder().has_value(), c.stillOpen);
        // The field gives up focus in every case.
        EXPECT_FALSE(name->hasFocus());
        EXPECT_TRUE(world.workspace.opened.isEmpty()) << "keys for the name never open an item";
    }
}

TEST(QtLauncherWindowFolder, EscapeOrAClickOutsideClosesThePanel) {
    struct Case {
        const char* name;
        std::function<void(UiWorld&)> close;
    };
    const Case cases[] = {
        {"escape", [](UiWorld& w) { sendKey(keyTarget(w.widget()), Qt::Key_Escape); }},
        {"click outside", [](UiWorld& w) { click(w.widget(), QPointF(6, w.widget().height() - 6)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld world = worldWithFolder();
        ASSERT_TRUE(world.show());
        ASSERT_TRUE(openToolsFolder(world));
        c.close(world);
        world.scheduler.advance(seconds(1));
        ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
        EXPECT_FALSE(world.session->state().openFolder().has_value());
        EXPECT_TRUE(world.widget().isVisible()) << "closing the folder leaves the launcher up";
        EXPECT_FALSE(folderNameField(world)->isVisible());
        // The main grid is back, the folder in its cell.
        ASSERT_TRUE(world.waitForIcons());
        const QImage shot = world.grab();
        // Back on the main grid, cell 0 shows app0 again.
        EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(0)));
    }
}

TEST(QtLauncherWindowFolder, AClickOnThePanelsOwnMarginKeepsItOpen) {
    UiWorld world = worldWithFolder();
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(openToolsFolder(world));
    const Rect grid = world.launcher().rootLayout().folderGrid;
    // 8 points left of the folder grid, on the panel's own margin. Clicking there must not close
    // the panel.
    click(world.widget(), QPointF(grid.minX() - 8, grid.midY()));
    world.scheduler.advance(seconds(1));
    EXPECT_TRUE(world.session->state().openFolder().has_value());
}

QRectF toQtRect(const Rect& r) {
    // Copies origin and size into a QRectF, component by component.
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// Counts what the window repaints: each paint event's area, in square points.

TEST(QtLauncherWindowInput, ASearchsResultsRepaintTheGridAndThePageDotsAlone) {
    // 80 items make three pages, so the page control shows three dots before the search.
    UiWorld world(80);  // three pages, and their dots
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    const Rect control = world.launcher().rootLayout().pageControl;
    // The first of three dots, moved from control coordinates into window coordinates.
    const Rect firstDot = PageIndicatorGeometry::dotRect(0, 3, control.size).offsetBy(control.minX(), control.minY());
    const QPoint dotCentre = toQtRect(firstDot).center().toPoint();
    const QImage before = windowBuffer(world.widget());
    // The dot's centre must differ by more than 30 from a point 30 below it, so the dot is on
    // screen to begin with.
    ASSERT_FALSE(sameColour(colourAt(before, dotCentre), colourAt(world.grab(), dotCentre + QPoint(0, 30)), 30))
        << "the first page's dot is drawn";

    auto* field = world.widget().findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    sendKey(field, Qt::Key_1, QStringLiteral("1"));
    sendKey(field, Qt::Key_1, QStringLiteral("1"));
    // Lets the field repaint its own text before counting starts, so those paints are not counted.
    QCoreApplication::processEvents();  // the field's own repaints
    PaintCounter counter;
    world.widget().installEventFilter(&counter);
    // Only the debounced search runs from here on, so every paint counted comes from the results.
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    ASSERT_EQ(ids(world.launcher().filteredItems()), QStringList{QStringLiteral("app11")});
    // Until the results are on screen (not through a picture taken of the window, which paints
    // all of it).
    ASSERT_TRUE(world.waitUntil([&] {
        QCoreApplication::processEvents();
        return world.window->paintedIcons() == std::make_pair(1, 1);
    }));
    world.widget().removeEventFilter(&counter);

    // The allowed area is the main container plus the page control, each grown by 3 points.
    const QRect grid = toQtRect(world.launcher().rootLayout().mainContainer).toAlignedRect().adjusted(-3, -3, 3, 3);
    const QRegion allowed = QRegion(grid) + QRegion(toQtRect(control).toAlignedRect().adjusted(-3, -3, 3, 3));
    ASSERT_FALSE(counter.areas.empty());
    for (const QRegion& area : counter.areas) {
        // Whatever part of a painted area lies outside the allowed area must be empty.
        const QRect outside = area.subtracted(allowed).boundingRect();
        EXPECT_TRUE(outside.isEmpty()) << outside.x() << "," << outside.y() << " " << outside.width() << "x"
                                       << outside.height();
    }
    // What the window shows is what a full repaint shows: the one result, the empty cells where
    // the others were, no dots (the results fit one page).
    const QImage shown = windowBuffer(world.widget());
    const QImage full = world.grab();
    EXPECT_TRUE(sameColour(colourAt(shown, world.iconCentre(0)), colourOf(11)));
    // Cell 20 is now empty, and the dot has gone because one result fits a single page. The buffer
    // must match a full repaint there too.
    for (const QPoint at : {world.iconCentre(1), world.iconCentre(20), dotCentre}) {
        EXPECT_TRUE(sameColour(colourAt(shown, at), colourAt(full, at), 2)) << at.x() << "," << at.y();
    }
}

TEST(QtLauncherWindowEditMode, HoldingAltWigglesTheIconsAndRepaintsOnlyTheGrid) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    PaintCounter counter;
    world.widget().installEventFilter(&counter);
    // A press of Alt alone, carrying AltModifier, turns on edit mode.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(keyTarget(world.widget()), &alt);
    world.scheduler.runReady();
    ASSERT_TRUE(world.session->state().isEditMode());
    ASSERT_TRUE(world.window->isAnimating());
    // Regions painted before the wiggle began are dropped, so only wiggle frames are checked.
    counter.regions.clear();
    // Twelve paints is enough to show that the wiggle keeps drawing frame after frame.
    ASSERT_TRUE(world.waitUntil([&] { return counter.regions.size() >= 12; })) << "the wiggle keeps drawing";
    const QRect container =
        toQtRect(world.launcher().rootLayout().mainContainer).toAlignedRect().adjusted(-3, -3, 3, 3);
    // Every frame's bounding rectangle must stay inside the main container, grown by 3.
    for (const QRect& painted : counter.regions) {
        EXPECT_TRUE(container.contains(painted))
            << painted.x() << "," << painted.y() << " " << painted.width() << "x" << painted.height();
    }
    // The menu buttons are on: a press on one opens that item's menu.
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    // Releasing Alt ends edit mode, and the wiggle must stop with it.
    QCoreApplication::sendEvent(keyTarget(world.widget()), &altUp);
    world.scheduler.runReady();
    EXPECT_FALSE(world.session->state().isEditMode());
    EXPECT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); })) << "the wiggle stops with Alt";
    world.widget().removeEventFilter(&counter);
}

TEST(QtLauncherWindowEditMode, AltHeldWhenAnotherWindowTakesTheKeyboardCountsAsReleased) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    world.widget().windowHandle()->requestActivate();
    ASSERT_TRUE(world.waitUntil([&] { return world.widget().isActiveWindow(); }));
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(keyTarget(world.widget()), &alt);
    world.scheduler.runReady();
    ASSERT_TRUE(world.session->state().isEditMode());
    // The other window lives on the stack and is destroyed when the test ends.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.windowHandle()->requestActivate();
    ASSERT_TRUE(world.waitUntil([&] { return !world.widget().isActiveWindow(); }));
    // Once activation has moved, the scheduler runs the work due now, and edit mode must be off
    // although no key release arrived.
    world.scheduler.runReady();
    EXPECT_FALSE(world.session->state().isEditMode()) << "the key's release went to the other window";
}

QMenu* visibleMenu(UiWorld& world) {
    QMenu* menu = nullptr;
    // If no menu becomes visible before waitUntil gives up, the result is ignored and the function
    // returns nullptr.
    world.waitUntil([&] {
        for (QMenu* candidate : world.widget().findChildren<QMenu*>()) {
            if (candidate->isVisible()) {
                menu = candidate;
            }
        }
        return menu != nullptr;
    });
    return menu;
}

QStringList entriesOf(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        // Separators are skipped, so only titled entries are compared.
        if (!action->isSeparator()) {
            titles << action->text();
        }
    }
    return titles;
}

TEST(QtLauncherWindowEditMode, EachCellsMenuButtonOffersWhatItsItemAllows) {
    struct Case {
        int cell;
        QStringList entries;
        QString chosen;
        QStringList opened;
        QStringList revealed;
    };
    // The cases are app2's "Show in Folder", which reveals its path; app3's "Open", which opens
    // it; and the folder in cell 6, which offers only Open and opens in the launcher rather than
    // through the workspace.
    const Case cases[] = {
        {2, {"Open", "Show in Folder"}, "Show in Folder", {}, {"/apps/app2"}},
        {3, {"Open", "Show in Folder"}, "Open", {"/apps/app3"}, {}},
        {6, {"Open"}, "Open", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        UiWorld world = worldWithFolder();
        ASSERT_TRUE(world.show());
        // Starting the wiggle puts the cells' menu buttons on.
        world.launcher().startWiggle();
        world.scheduler.runReady();
        // The button sits on the cell's top left corner.
        const Rect grid = world.launcher().shownGridFrame();
        const Rect cell = FlowLayoutGeometry(world.launcher().flowLayout(), grid.size.width).frameOfItem(c.cell);
        // The click goes 20 points in from the cell's top-left corner, onto the button.
        click(world.widget(), QPointF(grid.minX() + cell.minX() + 20, grid.minY() + cell.minY() + 20));
        world.scheduler.runReady();
        QMenu* menu = visibleMenu(world);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(entriesOf(*menu), c.entries);
        actionTitled(*menu, c.chosen)->trigger();
        world.scheduler.advance(seconds(1));
        EXPECT_EQ(world.workspace.opened, c.opened);
        EXPECT_EQ(world.workspace.revealed, c.revealed);
        if (c.cell == 6) {
            EXPECT_TRUE(world.session->state().openFolder().has_value()) << "a folder's Open opens it";
        }
    }
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

struct FrameFigures {
    // Number of frames the figures come from.
    std::size_t count = 0;
    // Middle value of the sorted frame times, in milliseconds.
    double median = 0;
    // Value at index size × 95 / 100 of the sorted list.
    double p95 = 0;
    // Slowest frame.
    double max = 0;
};
// Takes the frames by value, so sorting leaves the caller's list as it was. An empty list gives
// all zeros.
FrameFigures figuresOf(std::vector<double> frames) {
    if (frames.empty()) {
        return {};
    }
    std::sort(frames.begin(), frames.end());
    // With 40 frames, the median is index 20 and p95 is index 38.
    return {frames.size(), frames[frames.size() / 2], frames[frames.size() * 95 / 100], frames.back()};
}
void print(const char* what, const FrameFigures& f) {
    std::printf("%s at 1920 x 1080: %zu frames, median %.2f ms, p95 %.2f ms, max %.2f ms\n", what, f.count, f.median,
                f.p95, f.max);
}

// Arranging draws cached pictures every frame: the wiggle turns each cell's icon picture, a drag
// moves the picture under the pointer and slides the neighbours, the panel scales its layers.
TEST(QtLauncherWindowArrangingFrames, StayCheapAtFullHd) {
    // 34 applications plus the folder make 35 items, one full 7 by 5 page.
    RudidiveItem::List items;
    for (int i = 0; i < 34; ++i) {
        items.push_back(app(QStringLiteral("app%1").arg(i)));
    }
    items.push_back(folder(QStringLiteral("f1"), QStringLiteral("Tools"),
                           {app(QStringLiteral("app40")), app(QStringLiteral("app41")), app(QStringLiteral("app42"))}));
    UiWorld world({page(QStringLiteral("p0"), items)}, {}, [](const QString& id) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colourOf(id.mid(3).toInt()));
        return image;
    });
    ASSERT_TRUE(world.show());
    world.widget().setGeometry(0, 0, 1920, 1080);
    ASSERT_TRUE(world.waitForIcons());
    // A first full paint is done before recording starts, so its cost is not counted in the frame
    // figures.
    world.grab();

    world.window->setFrameTimeRecording(true);
    world.launcher().startWiggle();
    world.scheduler.runReady();
    // The first swings make each icon's poses; from then on a frame only copies them.
    ASSERT_TRUE(world.waitUntil([&] { return world.window->recordedFrameTimes().size() >= 40; }));
    const FrameFigures wiggleStart = figuresOf(world.window->recordedFrameTimes());
    world.window->setFrameTimeRecording(true);
    ASSERT_TRUE(world.waitUntil([&] { return world.window->recordedFrameTimes().size() >= 40; }));
    const FrameFigures wiggle = figuresOf(world.window->recordedFrameTimes());
    print("first wiggle frames", wiggleStart);
    world.launcher().stopWiggle();
    world.scheduler.runReady();
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    print("wiggle frames", wiggle);

    world.window->setFrameTimeRecording(true);
    Hand hand{world};
    hand.down(world.iconCentre(0));
    QPointF at = world.iconCentre(0);
    // Each move is drawn before the next, as a pointer moving at the screen's rate is.
    const auto drawnAfter = [&](const std::function<void()>& step) {
        const std::size_t before = world.window->recordedFrameTimes().size();
        step();
        return world.waitUntil([&] { return world.window->recordedFrameTimes().size() > before; });
    };
    for (const int over : {8, 16, 23, 9, 2}) {
        // The gap after cell `over` on its own row. Each pair stays within one row of 7: 8 and 9,
        // 16 and 17, 23 and 24, 9 and 10, 2 and 3.
        const QPointF gap((world.iconCentre(over).x() + world.iconCentre(over + 1).x()) / 2.0,
                          world.iconCentre(over).y());
        const QPointF from = at;
        // Six single-step moves to each gap, each one drawn before the next.
        for (int step = 1; step <= 6; ++step) {
            ASSERT_TRUE(drawnAfter([&] { hand.carry(at, from + (gap - from) * step / 6.0, 1); }));
            at = from + (gap - from) * step / 6.0;
        }
        // At each gap the pointer rests until the neighbours have finished sliding.
        ASSERT_TRUE(hand.restUntil(gap, [&] { return !world.window->isAnimating(); }));
    }
    ASSERT_TRUE(world.session->state().isDragSessionActive());
    hand.up(at);
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    const FrameFigures drag = figuresOf(world.window->recordedFrameTimes());
    print("drag frames", drag);

    world.window->setFrameTimeRecording(true);
    const auto& shown = world.launcher().filteredItems();
    const auto tools =
        std::find_if(shown.begin(), shown.end(), [](const RudidiveItem& i) { return i.content().isFolder(); });
    ASSERT_NE(tools, shown.end());
    // Opens and then closes the folder panel, so the panel's frames cover both directions.
    world.launcher().openFolder(*tools);
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    world.launcher().closeFolder();
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    const FrameFigures panel = figuresOf(world.window->recordedFrameTimes());
    print("folder panel frames", panel);

    // Each phase must have enough frames for its median to mean something.
    ASSERT_GE(wiggle.count, 40u);
    ASSERT_GE(drag.count, 10u);
    ASSERT_GE(panel.count, 5u);
    // Drawing icons or titles again each frame costs several times these.
    EXPECT_LT(wiggle.median, 8.0);
    EXPECT_LT(drag.median, 8.0);
    // The panel gets twice the budget of the wiggle and the drag.
    EXPECT_LT(panel.median, 16.0);
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

TEST(QtLauncherWindowDrag, AnIconCarriedOutOfTheOpenFolderLandsInTheMainGrid) {
    UiWorld world = worldWithFolder();
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(openToolsFolder(world));
    Hand hand{world};
    const QPointF start = world.iconCentre(0);  // app6, first in the folder
    const QPointF outside(4, 4);
    // (4,4) must lie outside the folder grid, or the carry would never leave the folder.
    ASSERT_FALSE(world.launcher().rootLayout().folderGrid.contains({outside.x(), outside.y()}));
    hand.down(start);
    hand.carry(start, outside);
    ASSERT_TRUE(world.session->state().drag().has_value());
    // The launcher waits a moment before it lets the folder go.
    EXPECT_TRUE(world.session->state().openFolder().has_value());
    // Rests outside the panel until the launcher closes the folder.
    ASSERT_TRUE(hand.restUntil(outside, [&] { return !world.session->state().openFolder().has_value(); }));
    const QPointF gap((world.iconCentre(1).x() + world.iconCentre(2).x()) / 2.0, world.iconCentre(1).y());
    hand.carry(outside, gap);
    // Carried to the gap between main-grid icons 1 and 2, it rests until the grid makes room for
    // app6.
    ASSERT_TRUE(hand.restUntil(gap, [&] { return gridMadeRoomFor(world, QStringLiteral("app6")); }));
    hand.up(gap);
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    // app6 now sits in the stored first page, out of the folder.
    EXPECT_TRUE(firstPageIds(world).contains(QStringLiteral("app6"))) << firstPageIds(world).join(' ').toStdString();
    EXPECT_FALSE(world.session->state().isDragSessionActive());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(QtLauncherWindowDrag, HeldAtTheGridsEdgeTheItemTurnsThePageAndIsDroppedThere) {
    UiWorld world(40);  // two pages
    ASSERT_TRUE(world.show());
    ASSERT_EQ(world.launcher().displayedPages().size(), 2u);
    Hand hand{world};
    const Rect grid = world.launcher().shownGridFrame();
    // 10 points in from the grid's right edge, on icon 7's row, which is the second row.
    const QPointF edge(grid.maxX() - 10, world.iconCentre(7).y());
    hand.down(world.iconCentre(0));
    hand.carry(world.iconCentre(0), edge);
    // Resting at the edge turns to page 1 while the item is still held.
    ASSERT_TRUE(hand.restUntil(edge, [&] { return world.launcher().displayedPageIndex() == 1; }));
    ASSERT_TRUE(world.waitUntilSettled());
    const QPointF gap((world.iconCentre(1).x() + world.iconCentre(2).x()) / 2.0, world.iconCentre(1).y());
    hand.carry(edge, gap);
    // Rests on a gap in the second page until the grid there makes room for app0.
    ASSERT_TRUE(hand.restUntil(gap, [&] { return gridMadeRoomFor(world, QStringLiteral("app0")); }));
    hand.up(gap);
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    const auto& pages = world.launcher().displayedPages();
    ASSERT_EQ(pages.size(), 2u);
    // app0 has left the first page and is now on the second, which stays the shown page.
    EXPECT_FALSE(ids(pages[0]).contains(QStringLiteral("app0")));
    EXPECT_TRUE(ids(pages[1]).contains(QStringLiteral("app0"))) << ids(pages[1]).join(' ').toStdString();
    EXPECT_EQ(world.launcher().displayedPageIndex(), 1) << "the page the item was carried to stays shown";
}

}  // namespace
}  // namespace tb::test
