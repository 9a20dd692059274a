#include "UiTestWorld.h"

#include "launcher/LauncherAnimations.h"
#include "launcher/LauncherRootLayout.h"
#include "launcher/PageIndicatorGeometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace tb::test {
namespace {

void sendKey(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void click(QWidget& widget, QPointF at) {
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// The widget that has the keyboard in the window: the search field or the window itself.
QWidget* keyTarget(QWidget& window) {
    QWidget* focused = window.focusWidget();
    return focused ? focused : &window;
}

TEST(QtLauncherWindowGrid, DrawsEveryCellsIconAtItsFrame) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    ASSERT_TRUE(world.waitForIcons());
    const QImage shot = world.grab();
    EXPECT_EQ(world.window->paintedIcons(), std::make_pair(12, 12));
    for (int i = 0; i < 12; ++i) {
        const QPoint centre = world.iconCentre(i);
        EXPECT_TRUE(sameColour(colourAt(shot, centre), colourOf(i)))
            << "cell " << i << " at " << centre.x() << "," << centre.y() << " shows "
            << colourAt(shot, centre).name().toStdString();
    }
    // Between two icons of a row there is no icon colour: the cells are where the geometry says.
    const QPoint between((world.iconCentre(0).x() + world.iconCentre(1).x()) / 2, world.iconCentre(0).y());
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
    sendKey(field, Qt::Key_7, QStringLiteral("7"));
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    ASSERT_EQ(ids(world.launcher().filteredItems()), QStringList{QStringLiteral("app7")});
    ASSERT_TRUE(world.waitForIcons());
    Q_EMIT world.icons.iconReady(
        IconStore::key(world.workspace.iconFiles[QStringLiteral("/apps/app0")], world.iconPixels()));
    QCoreApplication::processEvents();
    const QImage shot = world.grab();
    EXPECT_TRUE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(7)));
    EXPECT_FALSE(sameColour(colourAt(shot, world.iconCentre(0)), colourOf(0), 30));
    EXPECT_EQ(world.window->paintedIcons(), std::make_pair(1, 1));
}

TEST(QtLauncherWindowInput, TypingInTheFieldSearchesAndKeysReachTheLauncher) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    auto* field = world.widget().findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(world.widget().focusWidget(), field) << "the field takes the keyboard when shown";

    sendKey(field, Qt::Key_1, QStringLiteral("1"));
    sendKey(field, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("11"));
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    EXPECT_EQ(world.session->state().searchText(), QStringLiteral("11"));
    EXPECT_EQ(ids(world.launcher().filteredItems()), QStringList{QStringLiteral("app11")});

    // Arrows and Return from the field go to the launcher, not to the field's cursor.
    sendKey(field, Qt::Key_Right);
    EXPECT_EQ(field->text(), QStringLiteral("11"));
    ASSERT_TRUE(world.session->state().selectedIndex().has_value());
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
    const QPointF empty(grid.maxX() - 5, grid.maxY() - 5);
    click(world.widget(), empty);
    world.scheduler.runReady();
    ASSERT_EQ(world.session->state().responder(), Responder::grid);
    ASSERT_NE(world.widget().focusWidget(), field);

    sendKey(keyTarget(world.widget()), Qt::Key_4, QStringLiteral("4"));
    EXPECT_EQ(field->text(), QStringLiteral("4"));
    EXPECT_EQ(world.widget().focusWidget(), field);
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

    sendKey(keyTarget(world.widget()), Qt::Key_Escape);
    world.scheduler.runReady();
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(world.launcher().isSearching());
    EXPECT_TRUE(world.widget().isVisible());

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
    UiWorld world(40);  // two pages of 7 × 5
    ASSERT_TRUE(world.show());
    ASSERT_EQ(world.launcher().displayedPages().size(), 2u);
    const Rect control = world.launcher().rootLayout().pageControl;
    const Rect dot = PageIndicatorGeometry::dotRect(1, 2, control.size);
    click(world.widget(), QPointF(control.minX() + dot.midX(), control.minY() + dot.midY()));
    EXPECT_EQ(world.launcher().displayedPageIndex(), 1);
    EXPECT_TRUE(world.launcher().isPageTransitionSettling());
    EXPECT_TRUE(world.waitUntilSettled());
    ASSERT_TRUE(world.waitForIcons());
    // The second page's first cell is app35.
    EXPECT_TRUE(sameColour(colourAt(world.grab(), world.iconCentre(0)), colourOf(35)));
}

struct WheelCase {
    const char* name;
    QPoint angleDelta;
    int startPage;
    int expectedPage;
};

class QtLauncherWindowWheel : public testing::TestWithParam<WheelCase> {};

TEST_P(QtLauncherWindowWheel, TurnsPagesTheWayTheWheelRolls) {
    const WheelCase& c = GetParam();
    UiWorld world(80);  // three pages
    ASSERT_TRUE(world.show());
    if (c.startPage != 0) {
        world.launcher().goToPage(c.startPage);
        ASSERT_TRUE(world.waitUntilSettled());
    }
    QWidget& widget = world.widget();
    const QPointF at = widget.rect().center();
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), c.angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(100000);
    QCoreApplication::sendEvent(&widget, &wheel);
    EXPECT_EQ(world.launcher().displayedPageIndex(), c.expectedPage);
    EXPECT_TRUE(world.waitUntilSettled());
}

INSTANTIATE_TEST_SUITE_P(Directions, QtLauncherWindowWheel,
                         testing::Values(WheelCase{"down_next", {0, -120}, 0, 1},
                                         WheelCase{"up_previous", {0, 120}, 1, 0},
                                         WheelCase{"up_on_first_stays", {0, 120}, 0, 0}),
                         [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

TEST(QtLauncherWindowPaging, TransitionFramesStayCheapAtFullHd) {
    UiWorld world(80);
    ASSERT_TRUE(world.show());
    world.widget().setGeometry(0, 0, 1920, 1080);
    ASSERT_EQ(world.session->rootSize(), (Size{1920, 1080}));
    ASSERT_TRUE(world.waitForIcons());
    world.window->setFrameTimeRecording(true);
    std::vector<double> starts;  // the launcher's page change with the window's new page picture
    for (const int page : {1, 2, 1, 0}) {
        QElapsedTimer start;
        start.start();
        ASSERT_TRUE(world.launcher().goToPage(page));
        starts.push_back(static_cast<double>(start.nsecsElapsed()) / 1e6);
        ASSERT_TRUE(world.waitUntilSettled());
    }
    std::printf("page change until the transition runs: %.2f %.2f %.2f %.2f ms\n", starts[0], starts[1], starts[2],
                starts[3]);
    std::vector<double> frames = world.window->recordedFrameTimes();
    ASSERT_GE(frames.size(), 10u);
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    const double p95 = frames[frames.size() * 95 / 100];
    std::printf("page transition frames at 1920 x 1080: %zu frames, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                frames.size(), median, p95, frames.back());
    // A frame draws cached pictures; re-laying out or re-rendering icons each frame costs many
    // times this.
    EXPECT_LT(median, 8.0);

    // The zoom repaints the whole window each frame: the wallpaper and the scaled content picture.
    world.window->setFrameTimeRecording(true);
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

void press(QWidget& widget, QPointF at, double seconds) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    event.setTimestamp(static_cast<quint64>(seconds * 1000));
    QCoreApplication::sendEvent(&widget, &event);
}
void moveTo(QWidget& widget, QPointF at, double seconds) {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(static_cast<quint64>(seconds * 1000));
    QCoreApplication::sendEvent(&widget, &event);
}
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
    release(world.widget(), centre, 10.05);
    world.scheduler.advance(seconds(1));
    EXPECT_EQ(world.workspace.opened, QStringList{QStringLiteral("/apps/app9")});
}

TEST(QtLauncherWindowPointer, ClickOnTheBackgroundHidesTheLauncher) {
    UiWorld world(12);
    ASSERT_TRUE(world.show());
    const Rect control = world.launcher().rootLayout().pageControl;
    const QPointF below(world.widget().width() / 2.0, control.maxY() + 40);
    press(world.widget(), below, 10.0);
    release(world.widget(), below, 10.05);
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
    const QPoint to((world.iconCentre(3).x() + world.iconCentre(4).x()) / 2, world.iconCentre(3).y());
    press(world.widget(), from, 10.0);
    double t = 10.0;
    for (int step = 1; step <= 10; ++step) {
        t += 0.02;
        moveTo(world.widget(), QPointF(from) + (QPointF(to) - QPointF(from)) * step / 10.0, t);
        world.scheduler.advance(seconds(0.02));
    }
    ASSERT_TRUE(world.session->state().isDragSessionActive());
    world.scheduler.advance(seconds(0.3));
    release(world.widget(), to, t + 0.3);
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    const QStringList shown = ids(world.launcher().filteredItems());
    ASSERT_GT(shown.indexOf(QStringLiteral("app0")), 2) << shown.join(' ').toStdString();
    EXPECT_EQ(ids(world.store.roots[0].children()), shown);
    ASSERT_TRUE(world.waitForIcons());
    // Every cell draws the item the launcher now has there.
    const QImage shot = world.grab();
    for (int i = 0; i < 12; ++i) {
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
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i]();
        world.grab();
        const auto [painted, shown] = view.paintedIcons();
        EXPECT_LE(painted, shown) << "after call " << i;
        EXPECT_LE(shown, 6) << "after call " << i;
    }
    EXPECT_TRUE(world.waitUntil([&] { return !view.isAnimating(); }));
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

TEST(QtLauncherWindowMenus, TheSettingsButtonsMenuRunsSettingsHelpAndQuit) {
    QStringList asked;
    LauncherViewController::AppHooks app;
    app.openHelp = [&] { asked << QStringLiteral("help"); };
    app.quit = [&] { asked << QStringLiteral("quit"); };
    app.showSettings = [&] { asked << QStringLiteral("settings"); };
    app.checkForUpdates = [&] { asked << QStringLiteral("updates"); };
    UiWorld world(6, {}, app);
    ASSERT_TRUE(world.show());
    const Rect button = world.launcher().rootLayout().menuContainer;
    click(world.widget(), QPointF(button.midX(), button.midY()));
    QMenu* menu = nullptr;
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
    EXPECT_EQ(actionTitled(*menu, QStringLiteral("Check for Updates")), nullptr);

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
