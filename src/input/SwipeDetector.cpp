/*
 * Tracks the centroid of exactly two active contacts and reports horizontal swipes. Frames arrive
 * through the source's handler in intake(), which keeps the active contacts and hands them to the
 * serial processing queue. There process() runs a small state machine under stateMutex_: it counts
 * stable frames, locks a horizontal swipe once the centroid has moved minimumStartDistance, and
 * emits began and changed updates through emitUpdate(). A frame without exactly two contacts, or a
 * call to stop(), ends the swipe and resets TrackState. deliver() posts each update to the
 * callback queue holding only a weak reference, so a destroyed detector drops pending callbacks.
 */
#include "input/SwipeDetector.h"

#include "base/Lifetime.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

// This is the lower bound for dt in emitUpdate. A repeated or backward timestamp divides by 1/240
// s rather than by zero or a negative interval.
constexpr double kMinimumFrameInterval = 1.0 / 240.0;

}  // namespace

std::shared_ptr<SwipeDetector> SwipeDetector::create(Scheduler& scheduler, std::shared_ptr<TouchSource> service) {
    // The constructor is private, so std::make_shared cannot reach it and create() is the only way
    // to build a detector. Shared ownership is required because intake and deliver call
    // shared_from_this and weak_from_this.
    std::shared_ptr<SwipeDetector> detector(new SwipeDetector(scheduler, std::move(service)));
    std::weak_ptr<SwipeDetector> weakDetector = detector;
    // The handler captures a weak pointer, so the source holding the handler does not keep the
    // detector alive. Frames that arrive after the detector is gone are dropped.
    detector->service_->setOnTouchUpdate(
        [weakDetector](const std::vector<MTTouch>& touches, double timestamp, std::int32_t frame) {
            if (auto self = weakDetector.lock()) {
                self->intake(touches, timestamp, frame);
            }
        });
    return detector;
}

SwipeDetector::SwipeDetector(Scheduler& scheduler, std::shared_ptr<TouchSource> service)
    : callbackQueue_(&scheduler.main()),
      service_(std::move(service)),
      processingQueue_(scheduler.makeSerialQueue("swipe.detector.processing")) {}

SwipeDetector::~SwipeDetector() {
    // Ends any running swipe. Inside the destructor weak_from_this() is already expired, so the
    // ended update posted here never reaches onSwipe.
    stop();
}

void SwipeDetector::intake(const std::vector<MTTouch>& touches, double timestamp, std::int32_t frame) {
    // Filtering happens on the calling thread, and the active contacts are copied into the task
    // because the task runs after this call returns.
    std::vector<MTTouch> active;
    active.reserve(touches.size());
    std::copy_if(touches.begin(), touches.end(), std::back_inserter(active),
                 [](const MTTouch& touch) { return isActiveTouchState(touch.state); });
    processingQueue_->async(
        weakly(shared_from_this(), [active = std::move(active), timestamp, frame](SwipeDetector& self) {
            self.process(active, timestamp, frame);
        }));
}

void SwipeDetector::process(const std::vector<MTTouch>& active, double timestamp, std::int32_t frame) {
    std::lock_guard lock(stateMutex_);
    // Any count other than two, including zero when the fingers lift, ends a running swipe and
    // resets all tracking. The next two-finger contact then counts stable frames afresh.
    if (active.size() != 2) {
        endSwipe(frame, timestamp);
        state_ = TrackState{};
        return;
    }
    const Point c{(static_cast<double>(active[0].normalizedX) + active[1].normalizedX) / 2,
                  (static_cast<double>(active[0].normalizedY) + active[1].normalizedY) / 2};
    // Once locked, the axis and start centroid stay fixed, and every later two-finger frame
    // becomes an update, whichever way it moves.
    if (state_.isSwiping) {
        emitUpdate(state_.deliveredBegan ? SwipePhase::changed : SwipePhase::began, c, timestamp, frame);
        return;
    }
    // The first two-finger frame fixes the pending start and seeds the last-frame fields. The
    // first emitted update therefore measures its velocity from an earlier frame and its
    // acceleration from zero velocity.
    if (state_.stableFrames == 0) {
        state_.pendingStartCentroid = c;
        state_.pendingStartTimestamp = timestamp;
        state_.pendingStartFrame = frame;
        state_.lastCentroid = c;
        state_.lastTimestamp = timestamp;
        state_.lastFrame = frame;
        state_.lastVelocity = {};
        state_.lastSpeed = 0;
    }
    ++state_.stableFrames;
    // With the default stabilityFrames of 2, the second frame is the first that may start a swipe.
    // Example: pending start (0.50, 0.50) and current (0.515, 0.505) give a length of about
    // 0.0158, which is at least 0.012; since |dx| > |dy|, a horizontal swipe begins.
    if (state_.stableFrames >= stabilityFrames && state_.pendingStartCentroid) {
        const SwipeVector v{c.x - state_.pendingStartCentroid->x, c.y - state_.pendingStartCentroid->y};
        if (v.length() >= minimumStartDistance) {
            if (std::abs(v.dx) > std::abs(v.dy)) {
                state_.isSwiping = true;
                state_.deliveredBegan = false;
                state_.lockedAxis = SwipeAxis::horizontal;
                state_.swipeStartCentroid = *state_.pendingStartCentroid;
                emitUpdate(SwipePhase::began, c, timestamp, frame);
            }
            // Otherwise vertical movement dominates: the pending start stays and later frames
            // are measured against it again.
            return;
        }
    }
    // Frames that have not yet moved far enough refresh the last-frame fields. A vertical-dominant
    // frame returns before this point, so the fields keep the frame before it.
    state_.lastCentroid = c;
    state_.lastTimestamp = timestamp;
    state_.lastFrame = frame;
}

void SwipeDetector::emitUpdate(SwipePhase phase, Point c, double timestamp, std::int32_t frame) {
    // dt is measured from the previous processed frame. Frames 1/120 s apart give about 0.0083 s;
    // equal timestamps fall back to the 1/240 s floor.
    const double dt = std::max(timestamp - state_.lastTimestamp, kMinimumFrameInterval);
    // Read before the state below is overwritten, since speedChangeRate and acceleration need the
    // previous frame's speed and velocity.
    const double previousSpeed = state_.lastSpeed;

    SwipeUpdate update;
    update.phase = phase;
    update.frame = frame;
    update.timestamp = timestamp;
    // Elapsed counts from the first frame of the steady two-finger contact, not from when the
    // swipe locked.
    update.elapsed = timestamp - state_.pendingStartTimestamp;
    state_.lastTimestamp = timestamp;
    state_.lastFrame = frame;

    update.deltaTranslation = {c.x - state_.lastCentroid.x, c.y - state_.lastCentroid.y};
    update.velocity = {update.deltaTranslation.dx / dt, update.deltaTranslation.dy / dt};
    update.speed = update.velocity.length();
    update.speedChangeRate = (update.speed - previousSpeed) / dt;

    state_.lastCentroid = c;
    state_.lastSpeed = update.speed;
    state_.deliveredBegan = true;

    update.translation = {c.x - state_.swipeStartCentroid.x, c.y - state_.swipeStartCentroid.y};
    update.acceleration = {(update.velocity.dx - state_.lastVelocity.dx) / dt,
                           (update.velocity.dy - state_.lastVelocity.dy) / dt};
    update.accelerationMagnitude = update.acceleration.length();
    state_.lastVelocity = update.velocity;

    update.axis = state_.lockedAxis.value_or(SwipeAxis::horizontal);
    // Direction follows the total translation since the swipe start, not the last step, so a
    // finger backing up inside a rightward swipe still reports right.
    update.direction = update.translation.dx >= 0 ? SwipeDirection::right : SwipeDirection::left;
    deliver(update);
}

void SwipeDetector::endSwipe(std::int32_t frame, double timestamp) {
    // Nothing is reported when no swipe was locked, so short or vertical-dominant contacts end
    // silently.
    if (!state_.isSwiping) {
        return;
    }
    SwipeUpdate update;
    update.phase = SwipePhase::ended;
    update.axis = SwipeAxis::horizontal;
    // The ended update uses the centroid of the last emitted update, not of the lifting frame. It
    // repeats the last velocity and speed and leaves delta and acceleration at zero.
    update.direction =
        state_.lastCentroid.x >= state_.swipeStartCentroid.x ? SwipeDirection::right : SwipeDirection::left;
    update.frame = frame;
    update.timestamp = timestamp;
    // Clamped, so an ending timestamp earlier than the start gives 0 rather than a negative
    // elapsed time.
    update.elapsed = std::max(timestamp - state_.pendingStartTimestamp, 0.0);
    update.translation = {state_.lastCentroid.x - state_.swipeStartCentroid.x,
                          state_.lastCentroid.y - state_.swipeStartCentroid.y};
    update.velocity = state_.lastVelocity;
    update.speed = state_.lastSpeed;
    deliver(update);
}

void SwipeDetector::deliver(const SwipeUpdate& update) {
    std::weak_ptr<SwipeDetector> weakSelf = weak_from_this();
    // The update is copied into the task, and the detector is looked up only when the task runs.
    // onSwipe is therefore read and called on the callback queue, and skipped if the detector is
    // gone.
    callbackQueue_->async([weakSelf, update] {
        if (auto self = weakSelf.lock()) {
            if (self->onSwipe) {
                self->onSwipe(update);
            }
        }
    });
}

void SwipeDetector::stop() {
    {
        // This takes the same lock as process(), so a frame in flight finishes before the swipe
        // ends. The ended update reuses the last processed frame and timestamp.
        std::lock_guard lock(stateMutex_);
        endSwipe(state_.lastFrame, state_.lastTimestamp);
        state_ = TrackState{};
    }
    service_->stop();
}

}  // namespace tb
