/*
 * Checks the settings sidebar table and drives SettingsWindowModel through its hooks. Each hook
 * appends a short string to `calls`, so a test can compare what the window was asked to do, in
 * order, against an exact list. A VirtualScheduler stands in for the main-thread timer, so the
 * delayed focus hand-back fires only when a test advances virtual time. The state line reports
 * window visibility and the current pane after each step.
 */
#include "base/VirtualScheduler.h"
#include "settings/SettingsAnimations.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsWindowModel.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tb;

namespace {

TEST(SettingsSectionsTest, SidebarListsTheFourSectionsInOrder) {
    struct Expected {
        SettingsSection section;
        const char* title;
        const char* icon;
        const char* state;
    };
    // Sidebar order, titles, icon names and state names; the state names are what the stateLine
    // and the "make"/"show" call strings use.
    const Expected expected[] = {{SettingsSection::general, "General", "gear", "general"},
                                 {SettingsSection::layout, "Layout", "grid", "layout"},
                                 {SettingsSection::keyboardShortcuts, "Shortcuts", "command", "shortcuts"},
                                 {SettingsSection::about, "About", "info", "about"}};
    // The sizes must match before indexing, so a missing or extra section fails here instead of
    // reading past either table.
    ASSERT_EQ(settingsSections().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].title);
        const SettingsSectionInfo& info = settingsSections()[i];
        EXPECT_EQ(info.section, expected[i].section);
        EXPECT_STREQ(info.title, expected[i].title);
        EXPECT_STREQ(info.iconName, expected[i].icon);
        EXPECT_STREQ(info.stateName, expected[i].state);
        // Comparing addresses proves sectionInfo hands back the very entry in settingsSections(),
        // not a copy with equal fields.
        EXPECT_EQ(&sectionInfo(info.section), &info);
    }
}

// Records what the window is asked to do, in order.
class SettingsWindowModelTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    QStringList calls;
    // The hook lambdas are listed in the order Hooks takes them; each one only records its name,
    // plus the pane's state name where it gets a section.
    SettingsWindowModel model{scheduler.main(), SettingsWindowModel::Hooks{
                                                    [this] { calls << "makeWindow"; },
                                                    [this](SettingsSection s) {
                                                        calls << QStringLiteral("make %1").arg(sectionInfo(s).stateName);
                                                    },
                                                    [this](SettingsSection s) {
                                                        calls << QStringLiteral("show %1").arg(sectionInfo(s).stateName);
                                                    },
                                                    [this] { calls << "showWindow"; },
                                                    [this] { calls << "handBackFocus"; },
                                                }};
};

TEST_F(SettingsWindowModelTest, OpeningTwiceMakesOneWindowWithTheGeneralPane) {
    model.open();
    model.open();
    // The second open neither makes a window nor a pane again; it only asks to show the existing
    // window once more.
    EXPECT_EQ(calls, (QStringList{"makeWindow", "make general", "show general", "showWindow", "showWindow"}));
    EXPECT_EQ(model.stateLine(), QStringLiteral("settings=shown pane=general"));
}

TEST_F(SettingsWindowModelTest, PanesAreMadeOnFirstSelectionAndKept) {
    model.open();
    calls.clear();
    model.select(SettingsSection::layout);
    model.select(SettingsSection::general);
    model.select(SettingsSection::layout);
    model.select(SettingsSection::layout);  // already on show: nothing
    // Only layout is made, and only on its first selection; returning to general or layout just
    // shows the kept pane.
    EXPECT_EQ(calls, (QStringList{"make layout", "show layout", "show general", "show layout"}));
    EXPECT_TRUE(model.hasPane(SettingsSection::layout));
    // A section never selected has no pane, even after others were made.
    EXPECT_FALSE(model.hasPane(SettingsSection::about));
}

TEST_F(SettingsWindowModelTest, ReopeningShowsThePaneOnShowAtClosing) {
    model.open();
    model.select(SettingsSection::about);
    model.windowClosed();
    EXPECT_EQ(model.stateLine(), QStringLiteral("settings=hidden pane=about"));
    calls.clear();
    model.open();
    // Reopening makes nothing new and shows no pane, because the about pane was still the one on
    // show when the window closed.
    EXPECT_EQ(calls, QStringList{"showWindow"});
    EXPECT_EQ(model.currentSection(), SettingsSection::about);
    EXPECT_EQ(model.stateLine(), QStringLiteral("settings=shown pane=about"));
}

TEST_F(SettingsWindowModelTest, FocusGoesBackATenthOfASecondAfterClosing) {
    model.open();
    calls.clear();
    model.windowClosed();
    // Stopping one millisecond short of kFocusHandBackDelay shows the hand-back is timed, not sent
    // at once on close.
    scheduler.advance(SettingsAnimations::kFocusHandBackDelay - seconds(0.001));
    EXPECT_TRUE(calls.isEmpty());
    scheduler.advance(seconds(0.001));
    EXPECT_EQ(calls, QStringList{"handBackFocus"});
    // A second close of a hidden window hands nothing back again.
    model.windowClosed();
    // Closing an already hidden window schedules no second hand-back, even after a full second.
    scheduler.advance(seconds(1));
    EXPECT_EQ(calls, QStringList{"handBackFocus"});
}

TEST_F(SettingsWindowModelTest, ReopeningBeforeTheHandBackKeepsTheFocusOnTheSettings) {
    model.open();
    model.windowClosed();
    // At 0.05 s, which this test expects to fall inside the hand-back delay, reopening must cancel
    // the pending hand-back.
    scheduler.advance(seconds(0.05));
    model.open();
    scheduler.advance(seconds(1));
    EXPECT_FALSE(calls.contains("handBackFocus"));
}

TEST_F(SettingsWindowModelTest, SelectingBeforeTheWindowExistsDoesNothing) {
    // With no window yet, selecting neither makes nor shows a pane and leaves the current section
    // at general.
    model.select(SettingsSection::layout);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(model.stateLine(), QStringLiteral("settings=hidden pane=general"));
}

}  // namespace
