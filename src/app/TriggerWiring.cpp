/*
 * Connects the pinch and hot-corner detectors to the launcher and to their settings. Each detector
 * callback moves to the main queue and looks the launcher up again there, so an event that arrives
 * while there is no launcher is dropped. The settings subscriptions hold the detectors only weakly
 * and are kept in gestureCancellables_. Diagnostic lines go to print_, which falls back to
 * standard output.
 */
#include "app/TriggerWiring.h"

#include "config/ConfigurationManager.h"
#include "config/LauncherCommands.h"
#include "input/GestureDetector.h"
#include "input/HotCornerDetector.h"
#include "platform/AccessibilityPermission.h"

#include <cstdio>

namespace tb {
namespace {

// Flushes after each line, so a line shows up at once even when standard output is a pipe or a
// file.
void printToStandardOutput(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

// An empty printer is replaced by printToStandardOutput, so print_ can always be called.
TriggerWiring::TriggerWiring(Queue& mainQueue, LauncherLookup launcher, LinePrinter print)
    : mainQueue_(mainQueue), launcher_(std::move(launcher)), print_(print ? std::move(print) : printToStandardOutput) {}

void TriggerWiring::wirePinch(const std::shared_ptr<GestureDetector>& detector, ConfigurationManager& settings,
                              AccessibilityPermission* accessibility) {
    detector->onGesture = lifetime_.guard([this](const GestureResult& result) {
        // Only the gesture's state is captured into the queued task, not the whole result.
        mainQueue_.async(lifetime_.guard([this, state = result.state] {
            LauncherCommands* launcher = launcher_ ? launcher_() : nullptr;
            if (launcher == nullptr) {
                return;
            }
            // A pinch in shows the launcher only while it is hidden. A pinch out hides it only
            // when no animated hide is already running. Other gesture states do nothing.
            if (state == GestureState::pinchIn && !launcher->isLauncherVisible()) {
                launcher->showLauncher();
            } else if (state == GestureState::pinchOut && !launcher->isClosingWithAnimation()) {
                launcher->hideLauncherAnimated();
            }
        }));
    });
    // A weak pointer keeps the subscription from keeping the detector alive. Once the detector is
    // gone, finger-count changes are ignored.
    std::weak_ptr<GestureDetector> weakDetector = detector;
    gestureCancellables_.add(
        settings.pinchFingerCount.subscribe(lifetime_.guard([this, weakDetector, accessibility](const int& count) {
            if (auto strong = weakDetector.lock()) {
                applyFingerCount(*strong, accessibility, count);
            }
        })));
}

// A count of zero or less stops both the detector and its accessibility monitor. A count of 3 sets
// minFingers and maxFingers to 3.
void TriggerWiring::applyFingerCount(GestureDetector& detector, AccessibilityPermission* accessibility, int count) {
    if (count <= 0) {
        detector.stop();
        detector.stopAccessibilityMonitor();
        print_(QStringLiteral("[GestureDetector] Pinch gesture disabled"));
        return;
    }
    GestureDetector::Tunables tunables = detector.tunables();
    tunables.minFingers = count;
    tunables.maxFingers = count;
    detector.setTunables(tunables);
    // A null permission counts as trusted. The monitor starts either way, but the detector starts
    // only when trusted, and its start result is discarded.
    const bool trusted = accessibility == nullptr || accessibility->isTrusted(true);
    detector.setLastAccessibilityTrusted(trusted);
    detector.startAccessibilityMonitor();
    if (trusted) {
        (void)detector.start();
    }
    print_(QStringLiteral("[GestureDetector] Pinch gesture enabled for %1 fingers").arg(count));
}

void TriggerWiring::wireHotCorners(const std::shared_ptr<HotCornerDetector>& detector, ConfigurationManager& settings) {
    // Any hot corner toggles the launcher; which corner fired is not looked at.
    detector->onHotCorner = lifetime_.guard([this](HotCornerOptions) {
        mainQueue_.async(lifetime_.guard([this] {
            if (LauncherCommands* launcher = launcher_ ? launcher_() : nullptr) {
                launcher->toggleLauncher();
            }
        }));
    });
    std::weak_ptr<HotCornerDetector> weakDetector = detector;
    gestureCancellables_.add(
        settings.hotCorners.subscribe(lifetime_.guard([weakDetector](const HotCornerOptions& corners) {
            auto strong = weakDetector.lock();
            if (!strong) {
                return;
            }
            // The new selection is stored and the active corner cleared before the detector
            // restarts with refreshed display bounds. An empty selection stops it instead.
            strong->selectedCorners = corners;
            strong->clearActiveCorner();
            if (!corners.isEmpty()) {
                strong->refreshDisplayBounds();
                strong->start(true);
            } else {
                strong->stop();
            }
        })));
}

// Each detector may be null and is then skipped.
void TriggerWiring::shutDown(GestureDetector* gestures, HotCornerDetector* hotCorners) {
    if (gestures != nullptr) {
        gestures->stop();
        gestures->stopAccessibilityMonitor();
    }
    if (hotCorners != nullptr) {
        hotCorners->stop();
    }
}

}  // namespace tb
