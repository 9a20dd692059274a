/*
 * Renders PNG pictures of the launcher window in its main states into a folder named by an
 * environment variable, and separately checks that keys typed on a real display reach the search
 * field. The picture test builds a UiWorld from two pages of generated applications and one
 * folder, a painted wallpaper delivered through the window hooks, and an icon provider that paints
 * a letter on a coloured tile. It then drives the window with synthetic key and mouse events,
 * advancing the world's scheduler and waiting on the event loop before each grab. The steps run in
 * order: each state starts from where the previous one left the window, with folders closed and
 * animations finished.
 */
#include "UiTestWorld.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace tb::test {
namespace {

// Pictures of the window in its main states, for people to look at. Runs only when
// TILEBLOOM_UI_SHOTS names a folder to write them to.

QImage appIcon(const QString& name, int index) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Spreads tile colours around the hue wheel by index: index 0 gives hue 12 fading to 37, and
    // index 7 gives (371 + 12) % 360 = 23 fading to 48.
    const int hue = (index * 53 + 12) % 360;
    QLinearGradient fill(0, 20, 0, 236);
    fill.setColorAt(0, QColor::fromHsv(hue, 150, 255));
    fill.setColorAt(1, QColor::fromHsv((hue + 25) % 360, 230, 200));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(20, 20, 216, 216), 50, 50);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 235));
    // Only the first character of the name, upper-cased, is drawn; an empty name draws no letter.
    painter.drawText(QRectF(20, 20, 216, 216), Qt::AlignCenter, name.left(1).toUpper());
    return image;
}

QImage desktopPicture() {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(36, 70, 140));
    sky.setColorAt(0.6, QColor(210, 120, 110));
    sky.setColorAt(1, QColor(60, 40, 80));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Layers are painted back to front, each darker than the last, so nearer hills cover farther
    // ones.
    const QColor hills[] = {QColor(40, 60, 90), QColor(30, 40, 70), QColor(20, 25, 45)};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        hill.moveTo(0, 1080);
        for (int x = 0; x <= 1920; x += 60) {
            // Each layer's baseline sits 110 px lower (620, 730, 840), swings 70 px either way,
            // and has a longer wave as the layer index grows; points every 60 px give 33 samples
            // from 0 to 1920.
            hill.lineTo(x, 620 + layer * 110 + 70 * std::sin(x / (180.0 + layer * 60) + layer));
        }
        hill.lineTo(1920, 1080);
        painter.fillPath(hill, hills[layer]);
    }
    // The gradient fades to full transparency at radius 160, so filling the whole picture only
    // tints the circle around (1400, 520).
    QRadialGradient sun(1400, 520, 160);
    sun.setColorAt(0, QColor(255, 230, 170));
    sun.setColorAt(1, QColor(255, 230, 170, 0));
    painter.fillRect(picture.rect(), sun);
    return picture;
}

class Screenshots : public testing::Test {
protected:
    void SetUp() override {
        folder_ = qEnvironmentVariable("TILEBLOOM_UI_SHOTS");
        if (folder_.isEmpty()) {
            // Skipping in SetUp also skips the test body, so no window is created when no folder
            // is given.
            GTEST_SKIP() << "set TILEBLOOM_UI_SHOTS to a folder to take the window's pictures";
        }
        QDir().mkpath(folder_);
    }
    // ASSERT_TRUE inside a helper returns only from save, so a failed write fails the test while
    // the remaining steps still run.
    void save(const QImage& image, const char* name) { ASSERT_TRUE(image.save(folder_ + "/" + name)); }

    QString folder_;
};

TEST_F(Screenshots, MainStates) {
    const QStringList names = {"Quillpad",      "Ferrymail",   "Lanternview", "Mossbook",   "Tidecalc",  "Emberchat",
                               "Kestrel Notes", "Orbitmap",    "Pebblecam",   "Saltwave",   "Driftwood", "Glimmer",
                               "Harbourline",   "Inkstone",    "Juniper",     "Kiteplan",   "Loomtext",  "Marigold",
                               "Nimbus Sync",   "Oakterm",     "Pinecone",    "Quarry",     "Reedsound", "Sparrow",
                               "Thistle",       "Umbra Paint", "Vellum",      "Willowdesk", "Yarrow",    "Zephyr",
                               "Amberclock",    "Bramble",     "Cinderfox",   "Dewpoint",   "Elmstreet", "Fernweather",
                               "Gullwing",      "Hollowtone",  "Ivy Reader",  "Jetsam"};
    // The first page ends up with 31 items: apps 0 to 29 plus the Utilities folder inserted at
    // index 5, which holds apps 30 to 34; the second page gets apps 35 to 39.
    RudidiveItem::List firstPage;
    // Maps each generated id back to its index so the icon provider can find the name and hue for
    // an id it is asked about.
    std::map<QString, int> indexOf;
    for (int i = 0; i < names.size(); ++i) {
        indexOf[QStringLiteral("org.example.app%1").arg(i)] = i;
    }
    const auto appNamed = [&](int i) { return app(QStringLiteral("org.example.app%1").arg(i), names[i]); };
    for (int i = 0; i < 30; ++i) {
        firstPage.push_back(appNamed(i));
    }
    firstPage.insert(firstPage.begin() + 5,
                     folder(QStringLiteral("f1"), QStringLiteral("Utilities"),
                            {appNamed(30), appNamed(31), appNamed(32), appNamed(33), appNamed(34)}));
    RudidiveItem::List secondPage;
    for (int i = 35; i < names.size(); ++i) {
        secondPage.push_back(appNamed(i));
    }
    const QImage picture = desktopPicture();
    QtLauncherWindow::Hooks hooks;
    // Hands over the same prepared picture at once, whatever rectangle is asked for.
    hooks.wallpaper = [picture](const QRect&, std::function<void(const QImage&, bool)> deliver) {
        deliver(picture, false);
    };
    UiWorld world({page("p0", firstPage), page("p1", secondPage)}, hooks,
                  [&](const QString& id) { return appIcon(names[indexOf[id]], indexOf[id]); });
    world.widget().setGeometry(0, 0, 1440, 900);
    ASSERT_TRUE(world.show());
    // Set again after showing so the window is 1440 by 900 when grabbed, whatever size showing
    // gave it.
    world.widget().setGeometry(0, 0, 1440, 900);
    // Grabbed before waitForIcons so the picture shows the window with icons not yet loaded.
    save(world.grab(), "first-frame.png");  // icons still loading
    ASSERT_TRUE(world.waitForIcons());
    // The wallpaper is blurred on a worker thread and handed back through the event loop.
    QThreadPool::globalInstance()->waitForDone();
    // Delivers the blurred wallpaper queued back to the window before the grid picture is taken.
    QCoreApplication::processEvents();
    world.launcher().selectItem(9);
    save(world.grab(), "grid.png");

    QWidget* field = world.widget().findChild<QLineEdit*>();
    for (const QChar c : QStringLiteral("mo")) {
        // Key_unknown with text carries only the character, so the field receives typed text
        // without a specific key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
    // The search runs only after the debounce delay, so the scheduler is advanced by exactly that
    // delay.
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    ASSERT_TRUE(world.waitForIcons());
    save(world.grab(), "search.png");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &escape);
    world.scheduler.advance(LauncherViewController::kSearchDebounce);
    world.grab();  // the first page on screen again, as the transition's outgoing page

    ASSERT_TRUE(world.launcher().goToPage(1));
    QElapsedTimer clock;
    clock.start();
    // waitUntil keeps the event loop running; grabbing once more than 330 ms of real time have
    // passed catches the page change part way through.
    ASSERT_TRUE(world.waitUntil([&] { return clock.elapsed() > 330; }));
    save(world.grab(), "transition.png");
    ASSERT_TRUE(world.waitUntilSettled());
    ASSERT_TRUE(world.waitForIcons());
    save(world.grab(), "page2.png");
    ASSERT_TRUE(world.launcher().goToPage(0));
    ASSERT_TRUE(world.waitUntilSettled());

    // Index 5 is where the Utilities folder was inserted, and no search filter is active at this
    // point.
    world.launcher().openFolder(world.launcher().filteredItems()[5]);
    clock.restart();
    ASSERT_TRUE(world.waitUntil([&] { return clock.elapsed() > 110; }));
    save(world.grab(), "folder-opening.png");
    // One scheduler second lets every scheduled step of opening finish before icons and animation
    // are awaited.
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitForIcons());
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    save(world.grab(), "folder.png");
    world.launcher().closeFolder();
    world.scheduler.advance(seconds(1));

    // An item carried across the grid, resting in a gap so the others make room.
    {
        QWidget& w = world.widget();
        const QPointF from = world.iconCentre(2);
        // The drop point is halfway between icons 8 and 9 and 12 px below their centres, so the
        // item rests in a gap rather than on an icon.
        const QPointF to((world.iconCentre(8).x() + world.iconCentre(9).x()) / 2.0, world.iconCentre(8).y() + 12);
        const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons, double t) {
            // Qt gives a move event no triggering button, so MouseMove uses NoButton while buttons
            // still reports the held left button.
            QMouseEvent event(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            // Times are kept in seconds and sent in milliseconds: 20 becomes 20000, and the eight
            // moves run from 20.02 to 20.16.
            event.setTimestamp(static_cast<quint64>(t * 1000));
            QCoreApplication::sendEvent(&w, &event);
        };
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, 20);
        for (int step = 1; step <= 8; ++step) {
            mouse(QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::LeftButton, 20 + step * 0.02);
            world.scheduler.advance(seconds(0.02));
        }
        world.scheduler.advance(seconds(0.3));
        ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
        save(world.grab(), "drag.png");
        // The release is stamped a whole second later than the press and carries no held buttons.
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, 21);
        world.scheduler.advance(seconds(1));
        ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));

        // Resting on another application until the bubble has grown on it.
        const QPointF carried = world.iconCentre(12);
        // A small (3, 2) offset keeps the pointer over icon 17 without sitting on its exact
        // centre.
        const QPointF target = world.iconCentre(17) + QPointF(3, 2);
        mouse(QEvent::MouseButtonPress, carried, Qt::LeftButton, 30);
        double t = 30;
        for (int step = 1; step <= 8; ++step) {
            t += 0.02;
            mouse(QEvent::MouseMove, carried + (target - carried) * step / 8.0, Qt::LeftButton, t);
            world.scheduler.advance(seconds(0.02));
        }
        // Jiggles the pointer by 0 or 1 px every 0.05 s until the bubble reaches holding, giving
        // up after 40 rounds, about 2 s of scheduler time.
        for (int rest = 0;
             rest < 40 && world.session->arranging().bubblePhase() != ArrangingController::BubblePhase::holding;
             ++rest) {
            t += 0.05;
            mouse(QEvent::MouseMove, target + QPointF(rest % 2, 0), Qt::LeftButton, t);
            world.scheduler.advance(seconds(0.05));
        }
        // Fails here if the 40 rounds ran out before the bubble reached holding.
        ASSERT_EQ(world.session->arranging().bubblePhase(), ArrangingController::BubblePhase::holding);
        ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
        save(world.grab(), "bubble.png");
        // Escape is sent while the button is still down, and the release follows it 0.1 s later.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &escape);
        mouse(QEvent::MouseButtonRelease, target, Qt::NoButton, t + 0.1);
        world.scheduler.advance(seconds(1));
        ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    }

    // The folder open and still, its name ready to be edited in place.
    const auto& shown = world.launcher().filteredItems();
    // Found by content rather than by index 5, since the drags above may have moved items.
    const auto utilities =
        std::find_if(shown.begin(), shown.end(), [](const RudidiveItem& item) { return item.content().isFolder(); });
    ASSERT_NE(utilities, shown.end());
    world.launcher().openFolder(*utilities);
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitForIcons());
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));
    save(world.grab(), "folder-panel.png");
    // Focuses the visible field showing the folder's name and puts the cursor after its last
    // character for the rename picture.
    for (QLineEdit* name : world.widget().findChildren<QLineEdit*>()) {
        if (name->isVisible() && name->text() == QStringLiteral("Utilities")) {
            name->setFocus(Qt::MouseFocusReason);
            name->setCursorPosition(static_cast<int>(name->text().size()));
        }
    }
    save(world.grab(), "folder-rename.png");
    world.launcher().closeFolder();
    world.scheduler.advance(seconds(1));
    ASSERT_TRUE(world.waitUntil([&] { return !world.window->isAnimating(); }));

    world.launcher().startWiggle();
    clock.restart();
    ASSERT_TRUE(world.waitUntil([&] { return clock.elapsed() > 150; }));
    save(world.grab(), "editmode.png");
    world.launcher().stopWiggle();

    // The menu button is taken as a 36 by 36 square at the menu container's minimum corner, and is
    // pressed at its centre.
    const QRectF button(world.launcher().rootLayout().menuContainer.minX(),
                        world.launcher().rootLayout().menuContainer.minY(), 36, 36);
    QMouseEvent press(QEvent::MouseButtonPress, button.center(), world.widget().mapToGlobal(button.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&world.widget(), &press);
    auto* menu = world.widget().findChild<QMenu*>();
    // The menu is looked up as a child of the window after the press, and the test stops if none
    // exists or it never becomes visible.
    ASSERT_TRUE(menu && world.waitUntil([&] { return menu->isVisible(); }));
    QImage withMenu;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A real display: the screen as the X server has it, menu window included.
        QCoreApplication::processEvents();
        withMenu = world.widget().screen()->grabWindow(0).toImage();
    } else {
        withMenu = world.grab();
        QPainter painter(&withMenu);
        // Off X11 the popup is not in the window grab, so its own picture is painted at its offset
        // from the window's top-left.
        painter.drawPixmap(menu->geometry().topLeft() - world.widget().geometry().topLeft(), menu->grab());
    }
    save(withMenu, "menu.png");
    menu->close();

    // An icon held down, then released: the application opens and the launcher zooms out.
    {
        QWidget& w = world.widget();
        const QPointF at = world.iconCentre(3);
        QMouseEvent down(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &down);
        // Grabbed between press and release to show the held state.
        save(world.grab(), "pressed.png");
        QMouseEvent up(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &up);
        // Runs the scheduled work that is due after the release without moving scheduler time
        // forward.
        world.scheduler.runReady();
    }
    clock.restart();
    // Waits a little over 90 ms of real time so the zoom-out is part way through when grabbed.
    ASSERT_TRUE(world.waitUntil([&] { return clock.elapsed() > 90; }));
    save(world.grab(), "zoom-out.png");
}

}  // namespace
}  // namespace tb::test

namespace tb::test {
namespace {

// Keys typed from outside the program (xdotool under a virtual X server) land in the search
// field of the freshly shown launcher without a click. Runs only when TILEBLOOM_UI_TYPED names
// the text to wait for.
TEST(RealDisplay, TypedKeysReachTheSearchFieldWithoutAClick) {
    const QString expected = qEnvironmentVariable("TILEBLOOM_UI_TYPED");
    if (expected.isEmpty()) {
        // Skips unless an outside script both sets this text and types it into the display.
        GTEST_SKIP() << "set TILEBLOOM_UI_TYPED and type that text into the display";
    }
    UiWorld world(20);
    ASSERT_TRUE(world.show());
    // Printed and flushed so a script reading standard output knows the window is up and can start
    // typing.
    std::printf("launcher shown\n");
    std::fflush(stdout);
    EXPECT_TRUE(world.waitUntil([&] {
        // Each poll advances the debounce so typed text reaches the search state before it is
        // compared with the expected text.
        world.scheduler.advance(LauncherViewController::kSearchDebounce);
        return world.session->state().searchText() == expected;
    }));
}

}  // namespace
}  // namespace tb::test
