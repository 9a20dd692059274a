/*
 * Implements hot-corner detection on the main thread. start creates a one-second permission poll
 * and then installs the pointer tap. installTap rebuilds the trigger zones from the active
 * displays, subscribes once to display changes so the zones follow the layout, and routes tap
 * events to handleEvent. handleEvent hit-tests each pointer movement against the zones and posts a
 * report only when the pointer enters a zone that differs from activeCorner_.
 */
#include "input/HotCornerDetector.h"

#include "base/Lifetime.h"
#include "platform/AccessibilityPermission.h"
#include "platform/DisplayList.h"

#include <cstdio>

namespace tb {
namespace {

constexpr Duration kPermissionPollInterval = seconds(1.0);

}  // namespace

// The constructor is private, so create builds the object with new; shared ownership is required
// because start and installTap call shared_from_this.
std::shared_ptr<HotCornerDetector> HotCornerDetector::create(Environment environment) {
    return std::shared_ptr<HotCornerDetector>(new HotCornerDetector(std::move(environment)));
}

HotCornerDetector::HotCornerDetector(Environment environment) : env_(std::move(environment)) {}

HotCornerDetector::~HotCornerDetector() {
    stop();
    screenChanges_.reset();
}

// With no permission object, the user counts as trusted; the prompt flag matters only when a
// permission object exists.
bool HotCornerDetector::isTrusted(bool prompt) const {
    return env_.accessibility == nullptr || env_.accessibility->isTrusted(prompt);
}

void HotCornerDetector::start(bool prompt) {
    // The timer is created only once, so repeated start calls never stack pollers; installTap
    // still runs and returns early when the tap is already in place.
    if (!permissionMonitor_) {
        permissionMonitor_ = std::make_unique<RepeatingTimer>(
            env_.scheduler->main(), kPermissionPollInterval,
            weakly(shared_from_this(), [](HotCornerDetector& self) { self.checkPermission(); }));
        permissionMonitor_->start();
    }
    installTap(prompt);
}

void HotCornerDetector::stop() {
    removeTap();
    // Stop clears the zones and the active corner, so the next install starts from fresh geometry;
    // the display-change subscription is kept.
    permissionMonitor_.reset();
    activeCorner_.reset();
    triggerCorners_.clear();
}

void HotCornerDetector::refreshDisplayBounds() {
    const auto displays = env_.displays->activeDisplays();
    // With no display list, or an empty one, there are no zones, so hitTest can never fire.
    if (!displays || displays->empty()) {
        triggerCorners_.clear();
        return;
    }
    triggerCorners_ = hot_corners::triggerCorners(*displays, selectedCorners);
}

void HotCornerDetector::installTap(bool prompt) {
    // Zones are built from selectedCorners only here and in refreshDisplayBounds, so changing the
    // selection after install takes effect on the next refresh.
    if (env_.pointerTap->isInstalled() || selectedCorners.isEmpty()) {
        return;
    }
    if (!isTrusted(prompt)) {
        return;
    }
    refreshDisplayBounds();
    // The flag is never cleared by stop, so the subscription is made at most once per detector.
    if (!isObservingScreenChanges_) {
        screenChanges_ = env_.displays->observeChanges(
            weakly(shared_from_this(), [](HotCornerDetector& self) { self.refreshDisplayBounds(); }));
        isObservingScreenChanges_ = true;
    }
    const bool installed = env_.pointerTap->install(weakly(
        shared_from_this(), [](HotCornerDetector& self, const PointerTapEvent& event) { self.handleEvent(event); }));
    // A failed install is only logged; the next permission poll tries again while the tap is
    // missing and permission is granted.
    if (!installed) {
        std::puts("HotCornerDetector: failed to create CGEvent tap. Check Accessibility permission.");
        std::fflush(stdout);
    }
}

void HotCornerDetector::removeTap() {
    if (env_.pointerTap->isInstalled()) {
        env_.pointerTap->remove();
    }
}

void HotCornerDetector::handleEvent(const PointerTapEvent& event) {
    using Type = PointerTapEvent::Type;
    switch (event.type) {
        case Type::mouseMoved:
        case Type::leftMouseDragged:
        case Type::rightMouseDragged:
        case Type::otherMouseDragged: {
            // Permission is checked on every movement without prompting; if it is lost, the tap is
            // removed at once.
            if (!isTrusted(false)) {
                removeTap();
                activeCorner_.reset();
                return;
            }
            const auto hit = hot_corners::hitTest(triggerCorners_, event.location);
            if (!hit) {
                activeCorner_.reset();
                return;
            }
            // Zones compare equal by display and corner. Staying in the same zone stays silent,
            // leaving every zone re-arms, and moving straight into another zone fires for that
            // zone.
            if (activeCorner_ && *activeCorner_ == *hit) {
                return;
            }
            activeCorner_ = hit;
            const HotCornerOptions bit{hot_corners::cornerBit(hit->corner)};
            // The report is posted rather than called inline, and onHotCorner is read when the
            // posted task runs.
            env_.scheduler->main().async(weakly(shared_from_this(), [bit](HotCornerDetector& self) {
                if (self.onHotCorner) {
                    self.onHotCorner(bit);
                }
            }));
            return;
        }
        case Type::tapDisabledByTimeout:
        case Type::tapDisabledByUserInput:
            // The system disabled the tap; it is re-enabled only while permission holds and the
            // tap is still installed, otherwise it is dropped.
            if (isTrusted(false) && env_.pointerTap->isInstalled()) {
                env_.pointerTap->enable();
            } else {
                removeTap();
            }
            return;
        case Type::other:
            return;
    }
}

// Runs on each poll tick. Permission loss tears the tap down; when permission returns, the tap is
// reinstalled without a prompt, provided corners are selected.
void HotCornerDetector::checkPermission() {
    if (!isTrusted(false)) {
        removeTap();
        activeCorner_.reset();
    } else if (!env_.pointerTap->isInstalled() && !selectedCorners.isEmpty()) {
        installTap(false);
    }
}

}  // namespace tb
