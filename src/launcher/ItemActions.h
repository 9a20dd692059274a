#pragma once

#include "base/Lifetime.h"
#include "base/Queue.h"
#include "model/RudidiveItem.h"

#include <QString>

#include <functional>
#include <optional>

namespace tb {

class Workspace;

// Launching and revealing applications: the launcher hides first, and the workspace is asked
// 0.2 s later, when the hide animation is well under way. Also runs any other action that must
// wait for the hide (`hideLauncherThen`).
class ItemActions {
public:
    static constexpr Duration kAfterHideDelay = seconds(0.2);

    using Print = std::function<void(const QString&)>;

    ItemActions(Workspace& workspace, Queue& mainQueue, Print print, std::function<void()> hideLauncher);

    // Prints "Launch app: " and the bundle identifier, hides the launcher and opens the
    // application 0.2 s later; failures print "Failed to launch app: " and the reason.
    void launchApplication(const RudidiveItem::AppInfo& app);
    // Hides the launcher and, 0.2 s later, shows the application in the file viewer.
    void revealApplication(const RudidiveItem& item);
    // Hides the launcher (unless it is already hiding) and runs `action` 0.2 s later in every case.
    void hideLauncherThen(std::function<void()> action);
    void hideLauncher() { hideLauncher_(); }

    // The application's location: its bookmark when that resolves, else by bundle identifier.
    [[nodiscard]] std::optional<QString> applicationLocation(const RudidiveItem::AppInfo& app) const;

private:
    Workspace& workspace_;
    Queue& main_;
    Print print_;
    std::function<void()> hideLauncher_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
