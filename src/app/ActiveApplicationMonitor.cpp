/*
 * Tracks which application is in front from the workspace's activation reports. The constructor
 * subscribes and then seeds its state from the running list. Each later activation goes through
 * applicationActivated.
 */
#include "app/ActiveApplicationMonitor.h"

namespace tb {

ActiveApplicationMonitor::ActiveApplicationMonitor(Workspace& workspace)
    : workspace_(workspace), ownBundleIdentifier_(workspace.ownBundleIdentifier()) {
    activations_ = workspace_.observeActivations([this](const RunningApplication& app) { applicationActivated(app); });
    const auto running = workspace_.runningApplications();
    for (const RunningApplication& app : running) {
        if (app.bundleIdentifier != ownBundleIdentifier_ && app.isActive) {
            activeApplication_ = app;
            break;
        }
    }
    for (const RunningApplication& app : running) {
        if (app.isActive) {
            currentApplication_ = app;
            break;
        }
    }
}

void ActiveApplicationMonitor::setActiveApplication(const RunningApplication& application) {
    const QString oldIdentifier = activeApplication_ ? activeApplication_->bundleIdentifier : QString();
    const std::optional<RunningApplication> old = activeApplication_;
    activeApplication_ = application;
    // A repeated activation of the same identifier refreshes activeApplication_ but keeps the
    // earlier previousApp_. When nothing was active before, the old identifier is empty, so the
    // first activation stores an empty previousApp_.
    if (application.bundleIdentifier != oldIdentifier) {
        previousApp_ = old;
    }
}

void ActiveApplicationMonitor::applicationActivated(const RunningApplication& application) {
    setActiveApplication(application);
    if (application.bundleIdentifier == ownBundleIdentifier_) {
        return;
    }
    currentApplication_ = application;
}

}  // namespace tb
