/*
 * Tests the settings window against in-memory stores and a virtual scheduler, driving it with
 * synthetic mouse clicks as a user would. SettingsWorld builds the window with its configuration
 * and layout managers, and counts how often the window hands the focus back. The tests check
 * several behaviours. Opening twice reuses one window of bounded size. Sidebar rows switch panes
 * and keep one page per section. Closing hides the window and hands the focus back once virtual
 * time passes the animation delay, not before. The hot-corner selector writes each click to the
 * settings and follows the store. Form colours follow the palette.
 */
#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "model/InMemoryLayoutPersistence.h"
#include "model/RudidiveItemManager.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/LoginItem.h"
#include "settings/SettingsAnimations.h"
#include "ui/settings/HotCornerSelector.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace tb::test {
namespace {

// Reports login as disabled and never launched at login, and ignores setEnabled, so the window
// always sees the same login state.
class NoLoginItem final : public LoginItem {
public:
    [[nodiscard]] bool isEnabled() const override { return false; }
    void setEnabled(bool) override {}
    [[nodiscard]] bool wasLaunchedAtLogin() const override { return false; }
};

// Sends a left press and then a release at `at` in widget coordinates, with the global point
// mapped from it; the release carries Qt::NoButton as the held buttons. sendEvent delivers each
// event synchronously, so the click has been handled when this returns.
void click(QWidget& widget, QPointF at) {
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// A settings window over in-memory stores, in virtual time.
struct SettingsWorld {
    // Declared first because the members below are built from it and members initialise in
    // declaration order.
    VirtualScheduler scheduler;
    NotificationCenter notifications{scheduler.main()};
    std::shared_ptr<ConfigurationManager> settings =
        ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler);
    std::shared_ptr<RudidiveItemManager> layout = RudidiveItemManager::create(
        {scheduler, notifications, std::make_shared<InMemoryLayoutPersistence>(),
         std::make_shared<EmptyApplicationSource>()});
    NoLoginItem loginItem;
    // Bumped by the window's focus hand-back callback; the closing test expects 0 right after
    // close and 1 once kFocusHandBackDelay has passed.
    int focusHandBacks = 0;
    // Declared last so the settings, layout, notification center, login item and counter it refers
    // to exist when it is built, and are destroyed after it.
    SettingsWindow window{SettingsWindow::Environment{
        *settings, layout, notifications, loginItem, nullptr, scheduler.main(),
        GeneralPaneModel::PermissionChecks{[] { return true; }, [] { return true; }}, QIcon(),
        [this] { ++focusHandBacks; }, {}, {}}};

    // QStackedWidget has a meta-object of its own, so findChild can tell it apart.
    [[nodiscard]] QStackedWidget* panes() const { return window.widget()->findChild<QStackedWidget*>(); }
    // The sidebar is the splitter's first widget; its rows are 36 px high and 4 px apart from y = 12.
    void clickSidebarRow(int row) {
        auto* sidebar = window.widget()->findChild<QWidget*>(QStringLiteral("settingsSidebar"));
        // ASSERT_* returns from this void function on failure, so no click is sent to a missing
        // sidebar.
        ASSERT_NE(sidebar, nullptr);
        // Aims at the row's centre: 12 px offset, half a 36 px row (18), then 40 px per row, so
        // row 2 is at y = 110 and row 3 at y = 150.
        click(*sidebar, QPointF(100, 12 + 18 + row * 40));
    }
};

TEST(SettingsWindowTest, OneWindowOfBoundedSizeKeepsItsPanes) {
    SettingsWorld world;
    world.window.open();
    QWidget* first = world.window.widget();
    // A second open must hand back the very same widget, not build a new window.
    world.window.open();
    ASSERT_EQ(world.window.widget(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(first->minimumSize(), QSize(700, 600));
    EXPECT_EQ(first->maximumSize(), QSize(1200, 900));
    EXPECT_EQ(world.window.stateLine(), QStringLiteral("settings=shown pane=general"));

    // Kept to check that returning to row 0 shows this page again rather than a newly built one.
    QWidget* general = world.panes()->currentWidget();
    world.clickSidebarRow(1);
    EXPECT_EQ(world.window.stateLine(), QStringLiteral("settings=shown pane=layout"));
    world.clickSidebarRow(0);
    // The first general pane again, and only one pane per section.
    EXPECT_EQ(world.panes()->currentWidget(), general);
    // Only general and layout have been visited here, so a count of 2 means each visited section
    // holds a single page in the stack.
    EXPECT_EQ(world.panes()->count(), 2);
    world.clickSidebarRow(3);
    EXPECT_EQ(world.window.stateLine(), QStringLiteral("settings=shown pane=about"));
}

TEST(SettingsWindowTest, ClosingHidesAndHandsTheFocusBackAfterATenthOfASecond) {
    SettingsWorld world;
    world.window.open();
    world.clickSidebarRow(2);
    // Closing must hide the window, not destroy it: the same widget is reopened below with its
    // pane kept.
    world.window.widget()->close();
    EXPECT_FALSE(world.window.widget()->isVisible());
    EXPECT_EQ(world.window.stateLine(), QStringLiteral("settings=hidden pane=shortcuts"));
    EXPECT_EQ(world.focusHandBacks, 0);
    // Advancing virtual time by exactly the delay is what fires the hand-back.
    world.scheduler.advance(SettingsAnimations::kFocusHandBackDelay);
    EXPECT_EQ(world.focusHandBacks, 1);
    world.window.open();
    EXPECT_EQ(world.window.stateLine(), QStringLiteral("settings=shown pane=shortcuts"));
}

TEST(SettingsWindowTest, TheHotCornerSelectorStoresEachClick) {
    SettingsWorld world;
    world.window.open();
    // Found by object name; the static_cast relies on the widget of that name being a
    // HotCornerSelector.
    auto* selector = static_cast<HotCornerSelector*>(world.window.widget()->findChild<QWidget*>(QStringLiteral("hotCornerSelector")));
    ASSERT_NE(selector, nullptr);
    // The click points below depend on this 150 × 96 size: (30, 28) lies in the top-left quarter
    // and (120, 70) in the bottom-right.
    ASSERT_EQ(selector->size(), QSize(150, 96));
    ASSERT_TRUE(selector->isVisible());
    click(*selector, QPointF(30, 28));  // the top-left square
    EXPECT_EQ(world.settings->hotCorners.get().rawValue, HotCornerOptions::topLeft);
    click(*selector, QPointF(120, 70));  // the bottom-right square
    EXPECT_EQ(world.settings->hotCorners.get().rawValue, HotCornerOptions::topLeft | HotCornerOptions::bottomRight);
    // Clicks toggle bits, so a second click on top-left turns topLeft | bottomRight into
    // bottomRight.
    click(*selector, QPointF(30, 28));
    EXPECT_EQ(world.settings->hotCorners.get().rawValue, HotCornerOptions::bottomRight);
    // And it follows the store.
    world.settings->hotCorners.set(HotCornerOptions{HotCornerOptions::topRight});
    EXPECT_EQ(selector->selectedCorners().rawValue, HotCornerOptions::topRight);
}

TEST(HotCornerSelectorTest, SelectedCornersAreDrawnInTheAccentColourWithTopCornersAtTheTop) {
    HotCornerSelector selector;
    selector.setSelectedCorners(HotCornerOptions{HotCornerOptions::topLeft});
    QImage picture(selector.size(), QImage::Format_ARGB32_Premultiplied);
    // Transparent first, so a pixel the selector leaves unpainted cannot pass as the accent.
    picture.fill(Qt::transparent);
    selector.render(&picture);
    const QColor accent = settings_form::accent(selector.palette());
    // A colour counts as the accent when every channel is within 30 of it, which allows for
    // antialiasing.
    const auto near = [&accent](QColor c) {
        return std::abs(c.red() - accent.red()) < 30 && std::abs(c.green() - accent.green()) < 30 &&
               std::abs(c.blue() - accent.blue()) < 30;
    };
    // Inside each triangle, close to its right angle (4 px in from the screen's corner).
    EXPECT_TRUE(near(picture.pixelColor(24, 23)));
    // These points mirror (24, 23) across the widget (150 − 24 = 126, 96 − 23 = 73); with only
    // topLeft selected, none may show the accent.
    EXPECT_FALSE(near(picture.pixelColor(126, 23)));
    EXPECT_FALSE(near(picture.pixelColor(24, 73)));
    EXPECT_FALSE(near(picture.pixelColor(126, 73)));
}

TEST(SettingsFormTest, DarkFollowsThePalettesWindowColour) {
    const QPalette dark = settings_form::darkPalette();
    QPalette light;
    // Only the Window role is set; isDark must tell light from dark by this colour alone.
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    EXPECT_TRUE(settings_form::isDark(dark));
    EXPECT_FALSE(settings_form::isDark(light));
    EXPECT_EQ(settings_form::groupBackground(dark), QColor(0x26, 0x27, 0x2F));
    EXPECT_EQ(settings_form::groupBackground(light), QColor(0xF7, 0xF7, 0xF7));

    // A group repaints in the new colour when the palette changes.
    settings_form::FormGroup group;
    // 200 × 60 puts (100, 30) at the centre, away from any border.
    group.resize(200, 60);
    group.setPalette(light);
    QImage picture(group.size(), QImage::Format_ARGB32_Premultiplied);
    group.render(&picture);
    EXPECT_EQ(picture.pixelColor(100, 30), QColor(0xF7, 0xF7, 0xF7));
    group.setPalette(dark);
    // Rendering into the same image again: the dark background must replace the light one at the
    // centre.
    group.render(&picture);
    EXPECT_EQ(picture.pixelColor(100, 30), QColor(0x26, 0x27, 0x2F));
}

}  // namespace
}  // namespace tb::test
