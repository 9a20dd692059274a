/*
 * Detects multi-finger pinch gestures from a touch source and reports them on the main queue.
 * Frames arrive on the source's thread in intake, which keeps only active contacts and hands them
 * to a serial session queue. There, processFrame opens a session once the finger count has held
 * steady, feeds spread and centroid samples to a PinchClassifier, and closes the session when the
 * count leaves the allowed range. The session fields and sessionTunables_ are changed through that
 * queue, while the accessibility poll calls start and stop on the main queue.
 */
#include "input/GestureDetector.h"

#include "base/Lifetime.h"
#include "platform/AccessibilityPermission.h"
#include "platform/SleepWakeNotifier.h"
#include "platform/SystemGestureTap.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

constexpr Duration kAccessibilityPollInterval = seconds(1.0);
constexpr Duration kWakeRestartDelay = seconds(1.5);

}  // namespace

// Construction goes through create because the methods call shared_from_this and weak_from_this,
// which need the object to be owned by a shared_ptr.
std::shared_ptr<GestureDetector> GestureDetector::create(Environment environment) {
    return std::shared_ptr<GestureDetector>(new GestureDetector(std::move(environment)));
}

GestureDetector::GestureDetector(Environment environment)
    : env_(std::move(environment)), sessionQueue_(env_.scheduler->makeSerialQueue("gesture.session")) {}

GestureDetector::~GestureDetector() {
    if (pendingWake_) {
        pendingWake_->cancel();
    }
    removeGestureTap();
    if (service_) {
        service_->stop();
    }
}

void GestureDetector::setTunables(const Tunables& tunables) {
    // tunables_ is the caller's copy; the session queue gets its own copy in sessionTunables_, so
    // a change applies from the first frame processed after the frames already queued.
    tunables_ = tunables;
    sessionQueue_->async(
        weakly(shared_from_this(), [tunables](GestureDetector& self) { self.sessionTunables_ = tunables; }));
}

// Mean distance over all pairs of contacts, with fewer than two contacts giving 0. For touches at
// (0,0), (0.3,0) and (0,0.4) the pair distances are 0.3, 0.4 and 0.5, so the metric is 1.2 / 3 =
// 0.4. The cost grows with the square of the contact count.
double GestureDetector::spreadMetric(const std::vector<MTTouch>& touches) {
    const std::size_t n = touches.size();
    if (n < 2) {
        return 0;
    }
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const float dx = touches[i].normalizedX - touches[j].normalizedX;
            const float dy = touches[i].normalizedY - touches[j].normalizedY;
            total += std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        }
    }
    return total / static_cast<double>(n * (n - 1) / 2);
}

GestureDetector::Centroid GestureDetector::centroid(const std::vector<MTTouch>& touches) {
    if (touches.empty()) {
        return {};
    }
    Centroid sum;
    for (const MTTouch& touch : touches) {
        sum.x += touch.normalizedX;
        sum.y += touch.normalizedY;
    }
    const auto n = static_cast<double>(touches.size());
    return {sum.x / n, sum.y / n};
}

bool GestureDetector::isTrusted() const {
    return env_.accessibility == nullptr || env_.accessibility->isTrusted(false);
}

std::shared_ptr<TouchSource> GestureDetector::makeService() {
    // A missing factory and a factory that returns null both make start report failure.
    std::shared_ptr<TouchSource> service = env_.makeTouchSource ? env_.makeTouchSource() : nullptr;
    if (!service) {
        return nullptr;
    }
    std::weak_ptr<GestureDetector> weakSelf = weak_from_this();
    // A weak pointer is captured so that a source outliving the detector delivers nothing; the
    // callback's timestamp and frame arguments are ignored.
    service->setOnTouchUpdate([weakSelf](const std::vector<MTTouch>& touches, double, std::int32_t) {
        if (auto self = weakSelf.lock()) {
            self->intake(touches);
        }
    });
    return service;
}

// On the source's thread: filter and hand on, nothing more.
void GestureDetector::intake(const std::vector<MTTouch>& touches) {
    std::vector<MTTouch> active;
    active.reserve(touches.size());
    std::copy_if(touches.begin(), touches.end(), std::back_inserter(active),
                 [](const MTTouch& touch) { return isActiveTouchState(touch.state); });
    // The filtered copy is moved into the queued task, so nothing refers to the source's vector
    // after intake returns.
    sessionQueue_->async(
        weakly(shared_from_this(), [active = std::move(active)](GestureDetector& self) { self.processFrame(active); }));
}

void GestureDetector::processFrame(const std::vector<MTTouch>& active) {
    const Tunables& t = sessionTunables_;
    const int n = static_cast<int>(active.size());
    // Outside the finger range any open session ends and stability starts over, while
    // lastFingerCount_ still records n so the next in-range frame compares against it.
    if (n < t.minFingers || n > t.maxFingers) {
        if (sessionActive_) {
            endSession();
        }
        stableCount_ = 0;
        lastFingerCount_ = n;
        return;
    }
    // stableCount_ counts consecutive frames with the same finger count. With stabilityFrames 3,
    // frames of 3, 3 and 3 fingers start a session on the third, and a change to 4 resets the
    // count to 1. Inside a session, a count change that stays within the range does not end it.
    if (n == lastFingerCount_) {
        ++stableCount_;
    } else {
        stableCount_ = 1;
        lastFingerCount_ = n;
    }
    if (sessionActive_) {
        updateSession(spreadMetric(active), centroid(active));
        return;
    }
    if (stableCount_ < t.stabilityFrames) {
        return;
    }
    // After a reported pinch, no new session starts until cooldownSeconds have passed on the media
    // clock.
    if (lastGestureTime_ && env_.scheduler->clock().mediaTime() - *lastGestureTime_ < seconds(t.cooldownSeconds)) {
        return;
    }
    const double metric = spreadMetric(active);
    const Centroid center = centroid(active);
    // The first frame of a session is also its first update, so it counts towards warm-up.
    startSession(n, metric, center);
    updateSession(metric, center);
}

// Samples are not cleared here; this relies on resetSession, which every session end runs, having
// emptied them already.
void GestureDetector::startSession(int fingers, double metric, Centroid center) {
    sessionActive_ = true;
    sessionWarmedUp_ = false;
    sessionStart_ = env_.scheduler->clock().now();
    sessionFrames_ = 0;
    sessionPhaseFrames_ = 0;
    sessionFingers_ = fingers;
    sessionMetric0_ = sessionMetricN_ = metric;
    sessionCentroid0_ = center;
    sessionLivePinchCount_ = 0;
}

PinchClassifier GestureDetector::sessionClassifier() const {
    const Tunables& t = sessionTunables_;
    return PinchClassifier({t.minFrames, t.pinchThreshold, t.deltaRatioThreshold, t.deltaNetSupportRatio,
                            t.liveTrendWindowFrames, t.trimTailSamples});
}

// During warm-up the baseline metric and centroid follow the latest frame instead of feeding
// samples. With warmupFrames 3, frames 1 to 3 only move the baseline and frame 4 adds the first
// sample. After that, each frame adds one sample of the metric against the baseline together with
// the centroid's drift from the baseline.
void GestureDetector::updateSession(double metric, Centroid center) {
    ++sessionFrames_;
    ++sessionPhaseFrames_;
    sessionMetricN_ = metric;
    if (!sessionWarmedUp_) {
        sessionMetric0_ = metric;
        sessionCentroid0_ = center;
        if (sessionFrames_ >= sessionTunables_.warmupFrames) {
            sessionWarmedUp_ = true;
        }
        return;
    }
    const double displacement = std::hypot(center.x - sessionCentroid0_.x, center.y - sessionCentroid0_.y);
    sessionSamples_.push_back(PinchClassifier::sample(metric, sessionMetric0_, displacement));
    runLiveTrend(center);
}

void GestureDetector::runLiveTrend(Centroid center) {
    const Tunables& t = sessionTunables_;
    // A live verdict needs liveTrendCallbackEnabled and at least max(minFrames,
    // liveTrendWindowFrames) frames since the session began or since its last live report;
    // sessionPhaseFrames_ also counts warm-up frames.
    if (!t.liveTrendCallbackEnabled || sessionPhaseFrames_ < std::max(t.minFrames, t.liveTrendWindowFrames) ||
        !sessionStart_) {
        return;
    }
    const auto verdict = sessionClassifier().classifyLive(sessionSamples_, sessionMetric0_);
    if (!verdict) {
        return;
    }
    const QDateTime now = env_.scheduler->clock().now();
    report({verdict->state, sessionFingers_, sessionMetric0_, verdict->endMetric, verdict->delta, verdict->confidence,
            sessionPhaseFrames_, *sessionStart_, now});
    // The cooldown restarts with each live report, so the next session has to wait for it after
    // the current one ends.
    lastGestureTime_ = env_.scheduler->clock().mediaTime();

    // Re-baseline, so that a pinch that keeps going is reported again.
    ++sessionLivePinchCount_;
    sessionMetric0_ = sessionMetricN_ = verdict->endMetric;
    sessionCentroid0_ = center;
    sessionSamples_.clear();
    sessionPhaseFrames_ = 0;
    // Moving the start time to now makes a later report cover only the new phase.
    sessionStart_ = now;
}

void GestureDetector::endSession() {
    // A session with no start time has nothing to report.
    if (!sessionStart_) {
        resetSession();
        return;
    }
    // Only a warmed-up session is classified; classifyFinal receives the samples together with
    // both the baseline and the last metric.
    const auto verdict = sessionWarmedUp_
                             ? sessionClassifier().classifyFinal(sessionSamples_, sessionMetric0_, sessionMetricN_)
                             : std::nullopt;
    if (!verdict) {
        // Too short to classify; a pinch reported earlier still holds off the next session.
        if (lastGestureTime_) {
            lastGestureTime_ = env_.scheduler->clock().mediaTime();
        }
        resetSession();
        return;
    }
    // A session that already reported its pinch live says nothing more unless it found another.
    if (verdict->state != GestureState::other || sessionLivePinchCount_ == 0) {
        report({verdict->state, sessionFingers_, sessionMetric0_, verdict->endMetric, verdict->delta,
                verdict->confidence, static_cast<int>(sessionSamples_.size()), *sessionStart_,
                env_.scheduler->clock().now()});
        if (verdict->state != GestureState::other) {
            lastGestureTime_ = env_.scheduler->clock().mediaTime();
        }
    }
    resetSession();
}

void GestureDetector::resetSession() {
    sessionActive_ = false;
    sessionWarmedUp_ = false;
    sessionStart_.reset();
    sessionFrames_ = 0;
    sessionFingers_ = 0;
    sessionMetric0_ = 0;
    sessionMetricN_ = 0;
    sessionPhaseFrames_ = 0;
    sessionLivePinchCount_ = 0;
    sessionCentroid0_ = {};
    sessionSamples_.clear();
}

void GestureDetector::report(const GestureResult& result) {
    // Results reach onGesture on the main queue, never on the session queue, and are dropped when
    // onGesture is unset.
    env_.scheduler->main().async(weakly(shared_from_this(), [result](GestureDetector& self) {
        if (self.onGesture) {
            self.onGesture(result);
        }
    }));
}

bool GestureDetector::start() {
    // When a source is already running, start only retries a missing tap and returns true, so the
    // sleep and wake observers are registered once for each newly started source.
    if (service_) {
        if (env_.gestureTap == nullptr || !env_.gestureTap->isInstalled()) {
            installGestureTap();
        }
        return true;
    }
    std::shared_ptr<TouchSource> service = makeService();
    if (!service || !service->start()) {
        return false;
    }
    service_ = std::move(service);
    installGestureTap();
    if (env_.sleepWake != nullptr) {
        // Sleep resets the session on the session queue. Wake schedules handleWake after
        // kWakeRestartDelay and replaces any restart still pending, so several wakes in quick
        // succession lead to a single restart.
        sleepObserver_ = env_.sleepWake->observeWillSleep(weakly(shared_from_this(), [](GestureDetector& self) {
            self.sessionQueue_->async(weakly(self.shared_from_this(), [](GestureDetector& me) { me.resetSession(); }));
        }));
        wakeObserver_ = env_.sleepWake->observeDidWake(weakly(shared_from_this(), [](GestureDetector& self) {
            if (self.pendingWake_) {
                self.pendingWake_->cancel();
            }
            self.pendingWake_ = self.env_.scheduler->main().asyncAfter(
                kWakeRestartDelay, weakly(self.shared_from_this(), [](GestureDetector& me) { me.handleWake(); }));
        }));
    }
    return true;
}

// Re-enables the tap, or installs it if it is gone, and then stops the current source and tries to
// start a new one.
void GestureDetector::handleWake() {
    if (env_.gestureTap != nullptr) {
        if (env_.gestureTap->isInstalled()) {
            env_.gestureTap->enable();
        } else {
            installGestureTap();
        }
    }
    if (service_) {
        service_->stop();
    }
    std::shared_ptr<TouchSource> fresh = makeService();
    if (fresh && fresh->start()) {
        service_ = std::move(fresh);
    }
}

void GestureDetector::stop() {
    // The session reset is queued because session state belongs to the session queue. Dropping the
    // observers and cancelling the pending wake keeps a restart from following the stop.
    sessionQueue_->async(weakly(shared_from_this(), [](GestureDetector& self) { self.resetSession(); }));
    removeGestureTap();
    sleepObserver_.reset();
    wakeObserver_.reset();
    if (pendingWake_) {
        pendingWake_->cancel();
        pendingWake_.reset();
    }
    if (service_) {
        service_->stop();
        service_.reset();
    }
}

void GestureDetector::installGestureTap() {
    // The tap is installed only while trust is granted; start and handleWake call this again to
    // retry.
    if (env_.gestureTap == nullptr || env_.gestureTap->isInstalled() || !isTrusted()) {
        return;
    }
    (void)env_.gestureTap->install();
}

void GestureDetector::removeGestureTap() {
    if (env_.gestureTap != nullptr && env_.gestureTap->isInstalled()) {
        env_.gestureTap->remove();
    }
}

void GestureDetector::startAccessibilityMonitor() {
    // Replaces a running timer but keeps the last trust answer, so a permission granted just
    // after the owner asked is noticed on the first tick.
    accessibilityMonitor_.reset();
    accessibilityMonitor_ = std::make_unique<RepeatingTimer>(env_.scheduler->main(), kAccessibilityPollInterval,
                                                             weakly(shared_from_this(), [](GestureDetector& self) {
                                                                 const bool trusted = self.isTrusted();
                                                                 // The first tick only records the answer.
                                                                 // Afterwards, a change to trusted calls start and a
                                                                 // change away calls stop; with answers untrusted,
                                                                 // untrusted, trusted, start runs on the third tick.
                                                                 if (!self.lastAccessibilityTrusted_) {
                                                                     self.lastAccessibilityTrusted_ = trusted;
                                                                     return;
                                                                 }
                                                                 if (trusted != *self.lastAccessibilityTrusted_) {
                                                                     self.lastAccessibilityTrusted_ = trusted;
                                                                     if (trusted) {
                                                                         (void)self.start();
                                                                     } else {
                                                                         self.stop();
                                                                     }
                                                                 }
                                                             }));
    accessibilityMonitor_->start();
}

void GestureDetector::stopAccessibilityMonitor() {
    accessibilityMonitor_.reset();
    // Forgetting the last answer makes a later startAccessibilityMonitor spend its first tick
    // recording trust rather than acting on it.
    lastAccessibilityTrusted_.reset();
}

}  // namespace tb
