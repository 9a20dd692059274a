#pragma once

#include "base/RepeatingTimer.h"
#include "base/Scheduler.h"
#include "base/Subscription.h"
#include "config/HotCornerOptions.h"
#include "input/HotCornerZones.h"
#include "platform/PointerTap.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tb {

class AccessibilityPermission;
class DisplayList;

// Watches the pointer through a listen-only tap and reports when it enters the 10-point zone
// of a selected outer corner of any display: once per entry, re-armed when the pointer leaves
// every zone. A repeating one-second check follows the input permission, removing the tap when
// it is withdrawn and installing it again (without a prompt) when it returns. Main thread only;
// reports reach onHotCorner through the main queue.
class HotCornerDetector : public std::enable_shared_from_this<HotCornerDetector> {
public:
    struct Environment {
        Scheduler* scheduler = nullptr;
        DisplayList* displays = nullptr;
        PointerTap* pointerTap = nullptr;
        AccessibilityPermission* accessibility = nullptr;  // none: always allowed
    };

    [[nodiscard]] static std::shared_ptr<HotCornerDetector> create(Environment environment);
    HotCornerDetector(const HotCornerDetector&) = delete;
    HotCornerDetector& operator=(const HotCornerDetector&) = delete;
    ~HotCornerDetector();

    HotCornerOptions selectedCorners;
    // Called with the single bit of the corner that fired.
    std::function<void(HotCornerOptions)> onHotCorner;

    void start(bool prompt);
    void stop();
    void refreshDisplayBounds();
    void clearActiveCorner() { activeCorner_.reset(); }

    [[nodiscard]] const std::vector<hot_corners::TriggerCorner>& triggerCorners() const { return triggerCorners_; }
    [[nodiscard]] const std::optional<hot_corners::TriggerCorner>& activeCorner() const { return activeCorner_; }
    [[nodiscard]] bool isTapInstalled() const { return env_.pointerTap->isInstalled(); }
    [[nodiscard]] bool isPermissionMonitorRunning() const { return permissionMonitor_ != nullptr; }

private:
    explicit HotCornerDetector(Environment environment);

    void installTap(bool prompt);
    void removeTap();
    void handleEvent(const PointerTapEvent& event);
    void checkPermission();
    [[nodiscard]] bool isTrusted(bool prompt) const;

    Environment env_;
    std::vector<hot_corners::TriggerCorner> triggerCorners_;
    std::optional<hot_corners::TriggerCorner> activeCorner_;
    std::unique_ptr<RepeatingTimer> permissionMonitor_;
    Subscription screenChanges_;
    bool isObservingScreenChanges_ = false;
};

}  // namespace tb
