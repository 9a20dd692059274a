/*
 * Shows and hides the launcher window through the LauncherWindow and LauncherContent interfaces,
 * and hands the focus back to another application after an animated close. Two flags coordinate
 * closing: isClosingWithAnimation_ lets one zoom-out run at a time, and isProgrammaticClose_ lets
 * the close issued when that zoom ends get past windowShouldClose, which turns every other close
 * request into an animated hide. Delayed steps go through the main queue wrapped in
 * lifetime_.guard.
 */
#include "app/MainWindowController.h"

#include "app/ActiveApplicationMonitor.h"
#include "app/WindowAnimations.h"
#include "config/ConfigurationManager.h"
#include "platform/Workspace.h"

namespace tb {

MainWindowController::MainWindowController(LauncherWindow& window, LauncherContent& content,
                                           ConfigurationManager& settings, Workspace& workspace,
                                           ActiveApplicationMonitor& monitor, Queue& mainQueue)
    : window_(window),
      content_(content),
      settings_(settings),
      workspace_(workspace),
      monitor_(monitor),
      main_(mainQueue) {
    // Both subscriptions are stored in subscriptions_ for as long as the controller lives.
    subscriptions_.push_back(settings_.isLauncherFullscreen.subscribe(
        lifetime_.guard([this](bool fullScreen) { window_.setFullScreenLevel(fullScreen); })));
    // Activations of this process itself are ignored. Another application's activation orders the
    // visible window out, without closing it and without restoring focus.
    subscriptions_.push_back(workspace_.observeActivations(lifetime_.guard([this](const RunningApplication& app) {
        if (app.processId != workspace_.ownProcessId() && window_.isVisible()) {
            hideOnDeactivation();
        }
    })));
}

// The appear callbacks run only when the window was hidden, so showing an already visible window
// only lays the content out again. willAppear comes before show, and didAppear comes after the
// relayout.
void MainWindowController::showWindow() {
    const bool wasVisible = window_.isVisible();
    if (!wasVisible) {
        content_.contentWillAppear();
    }
    window_.show();
    content_.relayoutContent();
    if (!wasVisible) {
        content_.contentDidAppear();
    }
    // The zoom starts just after the window is in front.
    main_.async(lifetime_.guard([this] { window_.runShowAnimation(WindowAnimations::kZoomIn); }));
}

// The flag is set before the hide starts, so a second call during the zoom-out returns false.
// finish clears the flag when the zoom-out ends.
bool MainWindowController::hideWithAnimation() {
    if (isClosingWithAnimation_) {
        return false;
    }
    isClosingWithAnimation_ = true;
    animatedHide();
    return true;
}

void MainWindowController::animatedHide() {
    // isProgrammaticClose_ must be set before closeWindow. Otherwise windowShouldClose would
    // refuse the close and start another animated hide.
    const auto finish = [this] {
        isProgrammaticClose_ = true;
        closeWindow();
        restorePreviousApplication();
        isClosingWithAnimation_ = false;
    };
    // With no content view there is nothing to animate, so the window closes at once.
    if (!window_.hasContentView()) {
        finish();
        return;
    }
    window_.runHideAnimation(WindowAnimations::kZoomOut);
    // finish runs when the longer of the scale and opacity parts has ended, which is 0.21 s for
    // kZoomOut.
    main_.asyncAfter(WindowAnimations::kZoomOut.endTime(), lifetime_.guard(finish));
}

void MainWindowController::closeWindow() {
    if (!windowShouldClose()) {
        return;
    }
    if (window_.isVisible()) {
        content_.contentWillDisappear();
    }
    window_.close();
}

// Leaves both closing flags alone, so it can run while an animated hide is in progress.
void MainWindowController::hideOnDeactivation() {
    const auto orderOut = [this] {
        if (window_.isVisible()) {
            content_.contentWillDisappear();
        }
        window_.orderOut();
    };
    if (!window_.hasContentView()) {
        orderOut();
        return;
    }
    window_.runHideAnimation(WindowAnimations::kZoomOut);
    main_.asyncAfter(WindowAnimations::kZoomOut.endTime(), lifetime_.guard(orderOut));
}

bool MainWindowController::windowShouldClose() {
    if (isProgrammaticClose_) {
        isProgrammaticClose_ = false;
        return true;
    }
    if (!isClosingWithAnimation_) {
        isClosingWithAnimation_ = true;
        animatedHide();
    }
    return false;
}

void MainWindowController::restorePreviousApplication() {
    // While another window of this application is key, the focus stays with it.
    if (window_.applicationHasOtherKeyWindow()) {
        return;
    }
    const auto& previous = monitor_.currentApplication();
    // The previous application is used only when it is known, not marked terminated and not this
    // process.
    if (previous && !previous->isTerminated && previous->processId != workspace_.ownProcessId()) {
        // The monitor's record may be stale: ask the workspace whether it still runs.
        for (const RunningApplication& app : workspace_.runningApplications()) {
            if (app.processId == previous->processId && !app.isTerminated) {
                workspace_.activate(app);
                return;
            }
        }
    }
    // Fallback: the file viewer, found by its bundle identifier, is activated if it is running.
    // Otherwise nothing is activated.
    for (const RunningApplication& app : workspace_.runningApplications()) {
        if (app.bundleIdentifier == kFileViewerBundleIdentifier) {
            workspace_.activate(app);
            return;
        }
    }
}

}  // namespace tb
