#pragma once

#include "base/Subscription.h"
#include "platform/Workspace.h"

#include <optional>

namespace tb {

// Remembers which application was in front: the most recently activated one other than this
// program (`currentApplication`, where the focus goes back when the launcher hides), the most
// recently activated one of all, and the one before a change of application. Main thread only.
class ActiveApplicationMonitor {
public:
    explicit ActiveApplicationMonitor(Workspace& workspace);

    [[nodiscard]] const std::optional<RunningApplication>& previousApp() const { return previousApp_; }
    [[nodiscard]] const std::optional<RunningApplication>& currentApplication() const { return currentApplication_; }
    [[nodiscard]] const std::optional<RunningApplication>& activeApplication() const { return activeApplication_; }

    void applicationActivated(const RunningApplication& application);

private:
    void setActiveApplication(const RunningApplication& application);

    Workspace& workspace_;
    QString ownBundleIdentifier_;
    std::optional<RunningApplication> previousApp_;
    std::optional<RunningApplication> currentApplication_;
    std::optional<RunningApplication> activeApplication_;
    Subscription activations_;
};

}  // namespace tb
