/*
 * Tests the launcher window controller and the active-application monitor using three fakes: a
 * window that records each callback as a string, a workspace whose activations tests drive from
 * outside, and a virtual scheduler that runs ready work or advances time on demand. Each test
 * builds a WindowWorld, calls show or hide, advances the scheduler past the zoom, and then
 * compares two things: the window log and the list of applications the workspace was asked to
 * activate. The same FakeWindow is passed as both window and content, so both kinds of callback
 * interleave in one log.
 */
#include "app/ActiveApplicationMonitor.h"
#include "app/MainWindowController.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/Workspace.h"

#include <QStringList>

#include "support/RecordingWorkspace.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

// Each override either appends a fixed string or the zoom's end time in seconds to log, or returns
// a field. The fields visible and otherKeyWindow are the only state that tests read or set.
class FakeWindow final : public LauncherWindow, public LauncherContent {
public:
    bool isVisible() const override { return visible; }
    bool hasContentView() const override { return true; }
    void show() override { visible = true; }
    void runShowAnimation(const WindowAnimations::Zoom& zoom) override {
        // The logged number is the zoom's end time, so an expected "zoom in 0.27 s" pins the
        // length of the show animation.
        log << QStringLiteral("zoom in %1 s").arg(toSeconds(zoom.endTime()));
    }
    void runHideAnimation(const WindowAnimations::Zoom& zoom) override {
        log << QStringLiteral("zoom out %1 s").arg(toSeconds(zoom.endTime()));
    }
    void close() override {
        visible = false;
        log << QStringLiteral("close");
    }
    void orderOut() override {
        visible = false;
        log << QStringLiteral("order out");
    }
    // FullScreenSettingMovesTheWindowLevel expects these two strings in the order the setting
    // changes.
    void setFullScreenLevel(bool fullScreen) override {
        log << (fullScreen ? QStringLiteral("level status") : QStringLiteral("level floating"));
    }
    // When a test sets this to true, hiding activates no other application.
    bool applicationHasOtherKeyWindow() const override { return otherKeyWindow; }
    void contentWillAppear() override { log << QStringLiteral("will appear"); }
    void contentDidAppear() override { log << QStringLiteral("did appear"); }
    void contentWillDisappear() override { log << QStringLiteral("will disappear"); }
    void relayoutContent() override { log << QStringLiteral("relayout"); }

    bool visible = false;
    bool otherKeyWindow = false;
    QStringList log;
};

// The last flag is true only for kSelf here. The monitor test shows that a running application
// with that flag set becomes both current and active when the monitor is built.
const RunningApplication kSelf{QStringLiteral("com.tilebloom"), 1, false, true};
const RunningApplication kEditor{QStringLiteral("org.editor"), 20, false, false};
const RunningApplication kFinder{QStringLiteral("com.apple.finder"), 30, false, false};

// Member order matters: the scheduler is declared before settings, which takes its clock. The
// workspace and window are declared before the monitor and controller, so they are destroyed after
// the objects holding references to them.
struct WindowWorld {
    VirtualScheduler scheduler;
    std::shared_ptr<ConfigurationManager> settings =
        ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler.clock());
    test::RecordingWorkspace workspace;
    FakeWindow window;
    std::unique_ptr<ActiveApplicationMonitor> monitor;
    std::unique_ptr<MainWindowController> controller;

    explicit WindowWorld(std::vector<RunningApplication> running = {kEditor, kFinder}) {
        workspace.running = std::move(running);
        monitor = std::make_unique<ActiveApplicationMonitor>(workspace);
        controller =
            std::make_unique<MainWindowController>(window, window, *settings, workspace, *monitor, scheduler.main());
        // This drops whatever the controller did to the window while being built, so tests see
        // only later calls.
        window.log.clear();
    }
};

// The three content callbacks happen synchronously inside showWindow. The zoom is queued on the
// main scheduler and appears only after runReady.
TEST(MainWindowController, ShowAppearsLaysOutThenZooms) {
    WindowWorld world;
    world.controller->showWindow();
    EXPECT_EQ(world.window.log, (QStringList{"will appear", "relayout", "did appear"}));
    world.scheduler.runReady();
    EXPECT_EQ(world.window.log.last(), QStringLiteral("zoom in 0.27 s"));
}

// Trace: the editor's outside activation is remembered. The first hide returns true and starts a
// 0.21 s zoom. At 0.1 s, a second hide returns false and adds nothing. At 0.21 s the zoom ends,
// content disappears, the window closes, and the editor alone is reactivated.
TEST(MainWindowController, ToggleTwiceQuicklyHidesOnceAndHandsTheFocusBack) {
    WindowWorld world;
    world.workspace.activateFromOutside(kEditor);
    world.controller->showWindow();
    world.workspace.activateFromOutside(kSelf);  // showing activates us: not remembered
    world.scheduler.runReady();
    world.window.log.clear();
    EXPECT_TRUE(world.controller->hideWithAnimation());
    world.scheduler.advance(seconds(0.1));
    EXPECT_FALSE(world.controller->hideWithAnimation());
    world.scheduler.advance(seconds(0.11));
    EXPECT_EQ(world.window.log, (QStringList{"zoom out 0.21 s", "will disappear", "close"}));
    EXPECT_EQ(world.workspace.activated, (QStringList{"org.editor"}));
    EXPECT_FALSE(world.controller->isClosingWithAnimation());
}

TEST(MainWindowController, FocusGoesToTheFileViewerOrStaysWithAnotherWindow) {
    // The application used before has quit: the file viewer comes to the front.
    WindowWorld quit({kFinder});
    quit.workspace.activateFromOutside(kEditor);
    quit.controller->showWindow();
    quit.controller->hideWithAnimation();
    // 0.21 s is the hide zoom's length, which is enough for the close and the reactivation to run.
    quit.scheduler.advance(seconds(0.21));
    EXPECT_EQ(quit.workspace.activated, (QStringList{"com.apple.finder"}));
    // With the settings window key, nothing is activated.
    WindowWorld settings;
    settings.workspace.activateFromOutside(kEditor);
    settings.window.otherKeyWindow = true;
    settings.controller->showWindow();
    settings.controller->hideWithAnimation();
    settings.scheduler.advance(seconds(0.21));
    EXPECT_TRUE(settings.workspace.activated.isEmpty());
    // Created while we are frontmost: the monitor's current application is us, so Finder.
    WindowWorld self({kSelf, kFinder});
    self.controller->showWindow();
    self.controller->hideWithAnimation();
    self.scheduler.advance(seconds(0.21));
    EXPECT_EQ(self.workspace.activated, (QStringList{"com.apple.finder"}));
}

// windowShouldClose refuses both times and starts the animated hide only once. After the close,
// isProgrammaticClose is false again.
TEST(MainWindowController, CloseRequestsRunTheAnimatedHide) {
    WindowWorld world;
    world.controller->showWindow();
    world.scheduler.runReady();
    world.window.log.clear();
    EXPECT_FALSE(world.controller->windowShouldClose());
    EXPECT_FALSE(world.controller->windowShouldClose());  // already hiding: no second animation
    world.scheduler.advance(seconds(0.21));
    EXPECT_EQ(world.window.log, (QStringList{"zoom out 0.21 s", "will disappear", "close"}));
    EXPECT_FALSE(world.controller->isProgrammaticClose());
}

// Activating ourselves logs nothing. Another application coming to the front runs the same
// animated hide, but it ends in order out rather than close, and nothing is activated.
TEST(MainWindowController, AnotherApplicationInFrontOrdersTheWindowOut) {
    WindowWorld world;
    world.controller->showWindow();
    world.scheduler.runReady();
    world.window.log.clear();
    world.workspace.activateFromOutside(kSelf);  // ourselves: stays
    EXPECT_TRUE(world.window.log.isEmpty());
    world.workspace.activateFromOutside(kEditor);
    world.scheduler.advance(seconds(0.21));
    EXPECT_EQ(world.window.log, (QStringList{"zoom out 0.21 s", "will disappear", "order out"}));
    EXPECT_TRUE(world.workspace.activated.isEmpty());
    EXPECT_FALSE(world.controller->isClosingWithAnimation());
}

// Each set reaches the window synchronously, one level change per value.
TEST(MainWindowController, FullScreenSettingMovesTheWindowLevel) {
    WindowWorld world;
    world.settings->isLauncherFullscreen.set(true);
    world.settings->isLauncherFullscreen.set(false);
    EXPECT_EQ(world.window.log, (QStringList{"level status", "level floating"}));
}

// At construction, the flagged org.mail becomes both current and active. Each activation from
// outside of another application moves the former current application into previousApp.
TEST(ActiveApplicationMonitor, RemembersTheApplicationsInFront) {
    test::RecordingWorkspace workspace;
    workspace.running = {kFinder, {QStringLiteral("org.mail"), 40, false, true}};
    ActiveApplicationMonitor monitor(workspace);
    EXPECT_EQ(monitor.currentApplication()->bundleIdentifier, QStringLiteral("org.mail"));
    EXPECT_EQ(monitor.activeApplication()->bundleIdentifier, QStringLiteral("org.mail"));
    workspace.activateFromOutside(kEditor);
    EXPECT_EQ(monitor.previousApp()->bundleIdentifier, QStringLiteral("org.mail"));
    // Two windows of the same application one after the other: previousApp stays.
    workspace.activateFromOutside(kEditor);
    EXPECT_EQ(monitor.previousApp()->bundleIdentifier, QStringLiteral("org.mail"));
    // Activating ourselves changes the active application, not the current one.
    workspace.activateFromOutside(kSelf);
    EXPECT_EQ(monitor.currentApplication()->bundleIdentifier, QStringLiteral("org.editor"));
    EXPECT_EQ(monitor.activeApplication()->bundleIdentifier, QStringLiteral("com.tilebloom"));
    EXPECT_EQ(monitor.previousApp()->bundleIdentifier, QStringLiteral("org.editor"));
}

}  // namespace
}  // namespace tb
