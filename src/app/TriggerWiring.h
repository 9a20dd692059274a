#pragma once

#include "base/Lifetime.h"
#include "base/Queue.h"
#include "base/Subscription.h"

#include <QString>

#include <functional>
#include <memory>

namespace tb {

class AccessibilityPermission;
class ConfigurationManager;
class GestureDetector;
class HotCornerDetector;
class LauncherCommands;

// Connects the pinch and hot-corner detectors to their settings and to the launcher, as the
// application does at start-up: a pinch in shows the launcher, a pinch out hides it, any hot
// corner toggles it; the finger count and the corner selection follow the settings from their
// current values on. Keeps those settings subscriptions for as long as it lives. Main thread.
class TriggerWiring {
public:
    using LauncherLookup = std::function<LauncherCommands*()>;
    using LinePrinter = std::function<void(const QString&)>;

    // `launcher` returns the launcher's commands, or null while there is no launcher window.
    // `print` receives the diagnostic lines (standard output when empty).
    TriggerWiring(Queue& mainQueue, LauncherLookup launcher, LinePrinter print = {});

    void wirePinch(const std::shared_ptr<GestureDetector>& detector, ConfigurationManager& settings,
                   AccessibilityPermission* accessibility);
    void wireHotCorners(const std::shared_ptr<HotCornerDetector>& detector, ConfigurationManager& settings);

    // At termination: stops the detectors (either may be null).
    static void shutDown(GestureDetector* gestures, HotCornerDetector* hotCorners);

private:
    void applyFingerCount(GestureDetector& detector, AccessibilityPermission* accessibility, int count);

    Queue& mainQueue_;
    LauncherLookup launcher_;
    LinePrinter print_;
    SubscriptionSet gestureCancellables_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
