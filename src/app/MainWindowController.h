#pragma once

#include "app/LauncherWindow.h"
#include "base/Lifetime.h"
#include "base/Queue.h"
#include "base/Subscription.h"

#include <QString>

#include <vector>

namespace tb {

class ActiveApplicationMonitor;
class ConfigurationManager;
class Workspace;

// Shows and hides the launcher window: the zoom-in on showing, the zoom-out that ends in closing
// the window and handing the focus back to the application used before, the order-out when
// another application becomes active, close requests, and the window level that follows the
// full-screen setting. Owns the closing flags; the window and the content are the view's. The
// zooms' figures are in WindowAnimations.
class MainWindowController {
public:
    inline static const QString kFileViewerBundleIdentifier = QStringLiteral("com.apple.finder");

    MainWindowController(LauncherWindow& window, LauncherContent& content, ConfigurationManager& settings,
                         Workspace& workspace, ActiveApplicationMonitor& monitor, Queue& mainQueue);

    void showWindow();
    // Starts the animated hide unless one is already running; true when it started.
    bool hideWithAnimation();
    void hideOnDeactivation();
    // A close request (a close shortcut, say): allowed only when the controller closes itself.
    [[nodiscard]] bool windowShouldClose();

    // Gives the focus back to the application used before (another window of ours closed).
    void restorePreviousApplication();

    [[nodiscard]] bool isClosingWithAnimation() const { return isClosingWithAnimation_; }
    [[nodiscard]] bool isProgrammaticClose() const { return isProgrammaticClose_; }

private:
    void animatedHide();
    void closeWindow();

    LauncherWindow& window_;
    LauncherContent& content_;
    ConfigurationManager& settings_;
    Workspace& workspace_;
    ActiveApplicationMonitor& monitor_;
    Queue& main_;
    bool isProgrammaticClose_ = false;
    bool isClosingWithAnimation_ = false;
    std::vector<Subscription> subscriptions_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
