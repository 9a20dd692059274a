#pragma once

#include "base/RepeatingTimer.h"
#include "base/Scheduler.h"
#include "base/Subscription.h"
#include "input/GestureResult.h"
#include "input/PinchClassifier.h"
#include "platform/TouchSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tb {

class AccessibilityPermission;
class SleepWakeNotifier;
class SystemGestureTap;

// Recognizes a multi-finger pinch from contact frames. A session starts when a steady number
// of fingers in [minFingers, maxFingers] rests on the pad; after a warm-up in which the
// baseline follows the fingers it samples the spread change net of the hand's movement,
// reports pinches while it runs (live trend) and is classified once more when the finger count
// leaves the range; what counts as a pinch is PinchClassifier's. Session state lives on the
// serial queue "gesture.session"; results reach onGesture on the main queue. Owns its touch
// source while running.
class GestureDetector : public std::enable_shared_from_this<GestureDetector> {
public:
    struct Tunables {
        int minFingers = 3;
        int maxFingers = 5;
        int minFrames = 5;
        int stabilityFrames = 5;
        int warmupFrames = 12;
        double pinchThreshold = 0.015;
        double deltaRatioThreshold = 1.25;
        double deltaNetSupportRatio = 0.25;
        bool liveTrendCallbackEnabled = true;
        int liveTrendWindowFrames = 8;
        int trimTailSamples = 3;
        double cooldownSeconds = 0.01;
    };

    // What the detector needs from the platform. Only the scheduler and the touch-source
    // factory are required; a missing permission counts as trusted, a missing tap or sleep
    // notifier as a platform without them.
    struct Environment {
        Scheduler* scheduler = nullptr;
        std::function<std::shared_ptr<TouchSource>()> makeTouchSource;
        AccessibilityPermission* accessibility = nullptr;
        SystemGestureTap* gestureTap = nullptr;
        SleepWakeNotifier* sleepWake = nullptr;
    };

    [[nodiscard]] static std::shared_ptr<GestureDetector> create(Environment environment);
    GestureDetector(const GestureDetector&) = delete;
    GestureDetector& operator=(const GestureDetector&) = delete;
    ~GestureDetector();

    // Main thread. The session queue takes the new values before the next frame it handles.
    void setTunables(const Tunables& tunables);
    [[nodiscard]] const Tunables& tunables() const { return tunables_; }

    std::function<void(const GestureResult&)> onGesture;  // called on the main queue

    // Main thread. True when a touch source runs.
    bool start();
    void stop();
    void startAccessibilityMonitor();
    void stopAccessibilityMonitor();

    [[nodiscard]] bool isRunning() const { return service_ != nullptr; }
    [[nodiscard]] std::optional<bool> lastAccessibilityTrusted() const { return lastAccessibilityTrusted_; }
    void setLastAccessibilityTrusted(std::optional<bool> trusted) { lastAccessibilityTrusted_ = trusted; }
    [[nodiscard]] bool isAccessibilityMonitorRunning() const { return accessibilityMonitor_ != nullptr; }

    // The measures over a set of touches (normalized pad positions).
    [[nodiscard]] static double spreadMetric(const std::vector<MTTouch>& touches);
    struct Centroid {
        double x = 0;
        double y = 0;
    };
    [[nodiscard]] static Centroid centroid(const std::vector<MTTouch>& touches);

private:
    explicit GestureDetector(Environment environment);

    std::shared_ptr<TouchSource> makeService();
    void intake(const std::vector<MTTouch>& touches);
    void processFrame(const std::vector<MTTouch>& active);
    void startSession(int fingers, double metric, Centroid center);
    void updateSession(double metric, Centroid center);
    void runLiveTrend(Centroid center);
    void endSession();
    void resetSession();
    void report(const GestureResult& result);
    void installGestureTap();
    void removeGestureTap();
    void handleWake();
    [[nodiscard]] bool isTrusted() const;
    [[nodiscard]] PinchClassifier sessionClassifier() const;

    Environment env_;
    Tunables tunables_;
    std::shared_ptr<Queue> sessionQueue_;
    std::shared_ptr<TouchSource> service_;

    // Session state: touched only on sessionQueue_.
    Tunables sessionTunables_;
    bool sessionActive_ = false;
    std::optional<QDateTime> sessionStart_;
    int sessionFrames_ = 0;
    int sessionFingers_ = 0;
    double sessionMetric0_ = 0;  // the baseline spread
    double sessionMetricN_ = 0;  // the latest spread
    bool sessionWarmedUp_ = false;
    Centroid sessionCentroid0_;  // the baseline centroid
    std::vector<PinchSample> sessionSamples_;
    int sessionPhaseFrames_ = 0;
    int sessionLivePinchCount_ = 0;
    int stableCount_ = 0;
    int lastFingerCount_ = 0;
    std::optional<MediaTime> lastGestureTime_;

    // Main-thread state.
    Subscription sleepObserver_;
    Subscription wakeObserver_;
    std::unique_ptr<RepeatingTimer> accessibilityMonitor_;
    std::optional<bool> lastAccessibilityTrusted_;
    std::shared_ptr<WorkItem> pendingWake_;
};

}  // namespace tb
