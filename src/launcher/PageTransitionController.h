#pragma once

#include "base/Lifetime.h"
#include "base/PendingWork.h"
#include "base/Queue.h"
#include "launcher/PageMotionInput.h"
#include "launcher/PageMotionView.h"
#include "launcher/PageTransitionState.h"

#include <optional>

namespace tb {

// What the page transitions need from the launcher's page state.
class PageTransitionHost {
public:
    virtual ~PageTransitionHost() = default;
    [[nodiscard]] virtual int displayedPageCount() const = 0;
    [[nodiscard]] virtual int displayedPageIndex() const = 0;
    // Makes `target` the displayed page (dropping an item drag's placeholders first) and puts
    // its items into the shown grid, ready for the transition to slide it in.
    virtual void showPageForTransition(int target) = 0;
    // Asks for the icons of a page about to come in.
    virtual void warmPage(int index) = 0;
    [[nodiscard]] virtual double shownGridWidth() const = 0;
    // The distance threshold T, in points, read at every use.
    [[nodiscard]] virtual double pageGestureThreshold() const = 0;
    [[nodiscard]] virtual bool isItemDragInProgress() const = 0;
    // The swipe detector's reports count only while the launcher is on screen.
    [[nodiscard]] virtual bool isLauncherVisible() const = 0;
};

// Every page change of the launcher goes through here: the one animated transition with its
// ids, and the interactive inputs that lead to it (trackpad scrolling, swipes, the mouse wheel,
// drags on empty space) with their live offset and spring-back. Owns the transition state and
// the per-gesture bookkeeping; the pages themselves belong to the host.
class PageTransitionController {
public:
    // The transitions' and the spring-back's figures are in LauncherAnimations.
    static constexpr double kAccelerationThreshold = 0.2;
    static constexpr double kAccelerationReference = 40;
    static constexpr Duration kWheelResetDelay = seconds(0.15);
    static constexpr double kWheelMinInterval = 0.25;  // seconds between page-turning wheel events
    // After this much time past a transition's end, a second completion settles it while an
    // item drag may have swallowed the first.
    static constexpr Duration kSecondCompletionMargin = seconds(0.02);

    struct Neighbour {
        int target = 0;
        int direction = 0;
        bool blocked = true;
        friend bool operator==(const Neighbour&, const Neighbour&) = default;
    };

    PageTransitionController(PageTransitionHost& host, PageMotionView& view, Queue& mainQueue);

    [[nodiscard]] const PageTransitionState& state() const { return state_; }
    [[nodiscard]] int lastTransitionId() const { return transitionId_; }
    [[nodiscard]] double liveOffset() const { return liveOffset_; }

    // The page a horizontal movement leads to: to the right (dx > 0) the previous one.
    [[nodiscard]] Neighbour neighbourPage(double dx) const;
    // Starts the transition to the neighbour that dx leads to; true when one started.
    bool goToNeighbourPage(Duration duration, bool useFixedDuration, double dx, double liveOffset);
    // Animated change to any page (keyboard, page indicator, commands); true when one started.
    bool goToPage(int index);
    // Starts a transition to `target` in `direction` unless one is settling; for callers that
    // have already chosen the page (item drags turning pages at the edges).
    bool startTransition(int target, int direction, double liveOffset, Duration duration);
    void transitionDidComplete(int transitionId);

    void applyLiveOffset(double x);
    void springBack(double magnitude);
    [[nodiscard]] double presentationOffset() const;

    // A scroll event that reached the launcher; false when it is left to the view beneath.
    bool handleScroll(const ScrollEvent& event);
    void handleSwipe(const SwipeSample& sample);
    [[nodiscard]] double mapSwipeTranslation(double dx) const;
    void setSwipeDetectorRunning(bool running);
    [[nodiscard]] bool isSwipeDetectorRunning() const { return isSwipeDetectorRunning_; }
    // The swipe detector stopped: forget the current swipe and put the grid back.
    void swipeDetectorStopped();

    void emptyAreaDragBegan();
    void emptyAreaDragChanged(double delta);
    void emptyAreaDragEnded(double delta);

    // Transition duration of a swipe whose horizontal velocity changed by `acceleration` per
    // second on average: 0.8 s at 0.2 and below, falling smoothly to 0.15 s at 40 and above.
    [[nodiscard]] static Duration swipeTransitionDuration(double acceleration);

private:
    void handleTrackpadScroll(const ScrollEvent& event);
    void finishTrackpadScroll();
    void handleMouseWheel(const ScrollEvent& event);
    // The burst ends 0.15 s after its last event.
    void keepWheelBurstAlive();
    void finishSwipe(const SwipeSample& ended);
    void endGestureIfDragging();
    [[nodiscard]] double swipeCommitDistance() const;

    PageTransitionHost& host_;
    PageMotionView& view_;
    Queue& main_;

    PageTransitionState state_;
    int transitionId_ = 0;
    double liveOffset_ = 0;
    double accumulatedScrollDeltaX_ = 0;
    bool hasTriggeredSwipeInGesture_ = false;
    bool hasTriggeredEmptyAreaDrag_ = false;
    bool isSwipeDetectorRunning_ = false;
    std::optional<SwipeSample> swipeStart_;
    std::optional<SwipeSample> swipeLastChanged_;
    bool wheelHasTriggered_ = false;
    int lastWheelDirection_ = 0;
    std::optional<double> lastWheelEventTime_;  // none before the first accepted wheel event
    PendingWork wheelReset_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
