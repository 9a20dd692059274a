#pragma once

#include "base/Scheduler.h"
#include "input/SwipeUpdate.h"
#include "platform/TouchSource.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tb {

// Turns contact frames into a stream of horizontal two-finger swipe updates: one began, any
// number of changed, one ended. It decides only when a swipe starts and how it moves; paging is
// the launcher's business. Tracking runs on the serial queue "swipe.detector.processing";
// updates reach onSwipe on callbackQueue (the main queue unless changed). Owns its touch source.
class SwipeDetector : public std::enable_shared_from_this<SwipeDetector> {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };

    // The tracking state; a reset restores exactly these values.
    struct TrackState {
        int stableFrames = 0;
        std::optional<Point> pendingStartCentroid;
        double pendingStartTimestamp = 0;
        std::int32_t pendingStartFrame = 0;
        bool isSwiping = false;
        bool deliveredBegan = false;
        std::optional<SwipeAxis> lockedAxis;
        Point swipeStartCentroid;
        Point lastCentroid;
        double lastTimestamp = 0;
        std::int32_t lastFrame = 0;
        SwipeVector lastVelocity;
        double lastSpeed = 0;
    };

    // Set the tunables before starting.
    double minimumStartDistance = 0.012;
    int stabilityFrames = 2;
    std::function<void(const SwipeUpdate&)> onSwipe;

    [[nodiscard]] static std::shared_ptr<SwipeDetector> create(Scheduler& scheduler,
                                                               std::shared_ptr<TouchSource> service);
    SwipeDetector(const SwipeDetector&) = delete;
    SwipeDetector& operator=(const SwipeDetector&) = delete;
    ~SwipeDetector();

    // The owner starts the detector by starting its service.
    [[nodiscard]] TouchSource& service() { return *service_; }
    void setCallbackQueue(Queue& queue) { callbackQueue_ = &queue; }

    // Ends a running swipe (with the last processed frame) and stops the service. Call it from
    // outside the processing queue; it waits for a frame being processed.
    void stop();

private:
    SwipeDetector(Scheduler& scheduler, std::shared_ptr<TouchSource> service);

    void intake(const std::vector<MTTouch>& touches, double timestamp, std::int32_t frame);
    void process(const std::vector<MTTouch>& active, double timestamp, std::int32_t frame);
    void emitUpdate(SwipePhase phase, Point center, double timestamp, std::int32_t frame);
    void endSwipe(std::int32_t frame, double timestamp);
    void deliver(const SwipeUpdate& update);

    Queue* callbackQueue_;
    std::shared_ptr<TouchSource> service_;
    std::shared_ptr<Queue> processingQueue_;
    // Processing runs on the serial queue; stop() takes the same lock to end a swipe from the
    // main thread without racing a frame in flight.
    std::mutex stateMutex_;
    TrackState state_;
};

}  // namespace tb
