/*
 * Turns the launcher's paging inputs into page transitions: phaseless vertical scrolls go to the
 * wheel handler, phased scrolls go to the trackpad handler, and swipe samples and empty-area drags
 * have their own entry points. Each input moves the view by a damped live offset through
 * applyLiveOffset, then either commits through goToNeighbourPage to startTransition or springs
 * back. The state goes idle, then dragging while a gesture is live, then settling while a
 * transition runs; only a completion carrying the current id returns it to idle. While settling,
 * new transitions, live offsets and spring-backs are refused. Scheduled work is wrapped in
 * lifetime_.guard.
 */
#include "launcher/PageTransitionController.h"

#include "launcher/LauncherAnimations.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

// Between pages the offset follows 60% of the movement, capped at the threshold. At an edge with
// no neighbour it follows 85%, up to 1.25 × threshold, so the user can feel the stop.
constexpr double kBetweenPagesFactor = 0.6;
constexpr double kAtEdgeFactor = 0.85;
constexpr double kAtEdgeLimit = 1.25;  // times the threshold
// Bounds on the swipe commit distance, as a fraction of the pad's width.
constexpr double kSwipeFractionMin = 0.1;
constexpr double kSwipeFractionMax = 0.22;
// A live offset smaller than this is no offset at all.
constexpr double kNegligibleOffset = 2.220446049250313e-16;

double sign(double x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

bool isEnded(ScrollPhase phase) {
    return phase == ScrollPhase::ended;
}

}  // namespace

PageTransitionController::PageTransitionController(PageTransitionHost& host, PageMotionView& view, Queue& mainQueue)
    : host_(host), view_(view), main_(mainQueue) {}

PageTransitionController::Neighbour PageTransitionController::neighbourPage(double dx) const {
    const int count = host_.displayedPageCount();
    const int current = host_.displayedPageIndex();
    // blocked stays true, from Neighbour's defaults, for a single page, no movement, or a move
    // past the first or last page. For example, 3 pages on page 0 with dx > 0 gives blocked.
    if (count <= 1 || dx == 0) {
        return {};
    }
    if (dx > 0) {
        return current - 1 < 0 ? Neighbour{} : Neighbour{current - 1, -1, false};
    }
    return current + 1 >= count ? Neighbour{} : Neighbour{current + 1, +1, false};
}

bool PageTransitionController::startTransition(int target, int direction, double liveOffset, Duration duration) {
    if (state_.isSettling()) {
        return false;
    }
    // Ids start at 1 and only grow, so a late completion of an earlier transition cannot match.
    const int id = ++transitionId_;
    state_ = PageTransitionState::settling(id);
    host_.showPageForTransition(target);
    // The moved view is put back in place here, but the original liveOffset is still handed to
    // runPageTransition, so the slide starts where the gesture left the grid.
    if (std::abs(liveOffset) > kNegligibleOffset) {
        view_.resetMovedView();
        liveOffset_ = 0;
    }
    // A transition shown without animation completes at once, so the state never stays settling.
    if (!view_.runPageTransition(id, direction, liveOffset, duration)) {
        transitionDidComplete(id);
        return true;
    }
    // If the view's completion arrives as well, the second call finds a different or no settling
    // id and does nothing.
    if (host_.isItemDragInProgress()) {
        // During an item drag the view's own completion may never come; settle anyway.
        main_.asyncAfter(duration + kSecondCompletionMargin,
                         lifetime_.guard([this, id] { transitionDidComplete(id); }));
    }
    return true;
}

bool PageTransitionController::goToNeighbourPage(Duration duration, bool useFixedDuration, double dx,
                                                 double liveOffset) {
    const Neighbour neighbour = neighbourPage(dx);
    if (neighbour.blocked) {
        return false;
    }
    // Checks the neighbour against the host's page count and index as they are now.
    if (neighbour.target < 0 || neighbour.target >= host_.displayedPageCount() ||
        neighbour.target == host_.displayedPageIndex()) {
        return false;
    }
    host_.warmPage(neighbour.target);
    // Swipes pass false to use their acceleration-based duration; every other caller forces the
    // standard one.
    return startTransition(neighbour.target, neighbour.direction, liveOffset,
                           useFixedDuration ? LauncherAnimations::kPageTransitionDuration : duration);
}

bool PageTransitionController::goToPage(int index) {
    const int current = host_.displayedPageIndex();
    if (index < 0 || index >= host_.displayedPageCount() || index == current) {
        return false;
    }
    host_.warmPage(index);
    return startTransition(index, index > current ? +1 : -1, 0, LauncherAnimations::kPageTransitionDuration);
}

void PageTransitionController::transitionDidComplete(int transitionId) {
    // Ignores stale or repeated completions, which leaves a newer transition settling.
    if (state_.isSettling(transitionId)) {
        state_ = PageTransitionState::idle();
    }
}

void PageTransitionController::applyLiveOffset(double x) {
    if (state_.isSettling()) {
        return;
    }
    const double threshold = host_.pageGestureThreshold();
    // For example, with a threshold of 50 between pages, x = 30 gives min(18, 50) = 18 and x = 100
    // gives 50. At an edge, x = 100 gives min(85, 62.5) = 62.5. sign() restores the direction.
    const double magnitude = neighbourPage(x).blocked ? std::min(kAtEdgeFactor * std::abs(x), kAtEdgeLimit * threshold)
                                                      : std::min(kBetweenPagesFactor * std::abs(x), threshold);
    liveOffset_ = sign(x) * magnitude;
    view_.setMovedViewOffset(liveOffset_);
}

void PageTransitionController::springBack(double magnitude) {
    if (state_.isSettling()) {
        return;
    }
    // Springs only when both the damped magnitude and the threshold are positive. The spring
    // starts from where the view is on screen, running animations included.
    if (std::min(kBetweenPagesFactor * magnitude, host_.pageGestureThreshold()) > 0) {
        view_.springBackMovedView(LauncherAnimations::springBack(view_.movedViewPresentationOffset()));
    } else {
        view_.resetMovedView();
    }
}

double PageTransitionController::presentationOffset() const {
    return view_.movedViewPresentationOffset();
}

bool PageTransitionController::handleScroll(const ScrollEvent& event) {
    const bool hasPhase = event.phase != ScrollPhase::none || event.momentumPhase != ScrollPhase::none;
    if (state_.isSettling()) {
        // While settling, events are swallowed. A trackpad end still clears the gesture's
        // bookkeeping, since nothing else would.
        if (!isSwipeDetectorRunning_ && (isEnded(event.phase) || isEnded(event.momentumPhase))) {
            finishTrackpadScroll();
        }
        if (!hasPhase && std::abs(event.deltaY) > std::abs(event.deltaX)) {
            // A wheel still spinning while its page slides in belongs to the same burst.
            keepWheelBurstAlive();
        }
        return true;
    }
    // A mouse wheel means no phases and a mostly vertical delta. A phaseless horizontal scroll
    // returns false and goes to the view beneath.
    if (!hasPhase && std::abs(event.deltaY) > std::abs(event.deltaX)) {
        handleMouseWheel(event);
        return true;
    }
    if (hasPhase) {
        // While the swipe detector runs, phased scrolls are consumed but ignored, and swipe
        // samples drive paging instead.
        if (!isSwipeDetectorRunning_) {
            handleTrackpadScroll(event);
        }
        return true;
    }
    return false;
}

void PageTransitionController::handleTrackpadScroll(const ScrollEvent& event) {
    if (isEnded(event.phase) || isEnded(event.momentumPhase)) {
        finishTrackpadScroll();
        return;
    }
    // mayBegin, stationary and cancelled phases change nothing.
    if (event.phase != ScrollPhase::began && event.phase != ScrollPhase::changed) {
        return;
    }
    if (event.phase == ScrollPhase::began) {
        if (!state_.isSettling()) {
            state_ = PageTransitionState::dragging();
        }
        hasTriggeredSwipeInGesture_ = false;
        accumulatedScrollDeltaX_ = 0;
        liveOffset_ = 0;
    }
    // One page turn per gesture; later deltas are dropped until the gesture ends.
    if (hasTriggeredSwipeInGesture_) {
        return;
    }
    accumulatedScrollDeltaX_ += event.deltaX;
    const double accumulated = accumulatedScrollDeltaX_;
    applyLiveOffset(accumulated);
    if (state_.isSettling()) {
        return;
    }
    // Turns mid-gesture once the summed deltas reach the threshold. At an edge the offset only
    // stretches.
    if (std::abs(accumulated) >= host_.pageGestureThreshold() && !neighbourPage(accumulated).blocked) {
        hasTriggeredSwipeInGesture_ = true;
        if (goToNeighbourPage(LauncherAnimations::kPageTransitionDuration, true, accumulated, presentationOffset())) {
            liveOffset_ = 0;
        } else if (accumulated != 0) {
            springBack(std::abs(accumulated));
        }
        // Cleared while hasTriggeredSwipeInGesture_ stays true until the end phase.
        accumulatedScrollDeltaX_ = 0;
        liveOffset_ = 0;
    }
}

void PageTransitionController::finishTrackpadScroll() {
    const double accumulated = accumulatedScrollDeltaX_;
    if (hasTriggeredSwipeInGesture_) {
        view_.resetMovedView();
    } else {
        bool started = false;
        // At the end, strictly more than the threshold is needed, whereas mid-gesture it is "at
        // least".
        if (std::abs(accumulated) > host_.pageGestureThreshold()) {
            started =
                goToNeighbourPage(LauncherAnimations::kPageTransitionDuration, true, accumulated, presentationOffset());
            if (started) {
                liveOffset_ = 0;
            }
        }
        if (!started && accumulated != 0) {
            springBack(std::abs(accumulated));
        }
    }
    accumulatedScrollDeltaX_ = 0;
    liveOffset_ = 0;
    hasTriggeredSwipeInGesture_ = false;
    // Only a dragging state returns to idle; a transition started above keeps it settling.
    endGestureIfDragging();
}

void PageTransitionController::handleMouseWheel(const ScrollEvent& event) {
    const double dy = event.deltaY;
    if (state_.isSettling() || dy == 0) {
        return;
    }
    const double t = event.timestamp;
    // Events within kWheelMinInterval of the last accepted one change neither the time nor the
    // direction, but they still extend the burst.
    const bool tooSoon = lastWheelEventTime_ && t - *lastWheelEventTime_ < kWheelMinInterval;
    if (!tooSoon) {
        lastWheelEventTime_ = t;
        const int direction = dy > 0 ? +1 : -1;
        // Reversing direction re-arms the burst, so a flick back turns one page the other way.
        if (direction != lastWheelDirection_) {
            wheelHasTriggered_ = false;
        }
        if (!wheelHasTriggered_) {
            const int current = host_.displayedPageIndex();
            const int count = host_.displayedPageCount();
            std::optional<Neighbour> turn;
            // dy > 0 leads to the previous page, and dy < 0 to the next.
            if (dy > 0 && current > 0) {
                turn = Neighbour{current - 1, -1, false};
            } else if (dy < 0 && current < count - 1) {
                turn = Neighbour{current + 1, +1, false};
            }
            if (turn && turn->target >= 0 && turn->target < count && turn->target != current) {
                host_.warmPage(turn->target);
                startTransition(turn->target, turn->direction, 0, LauncherAnimations::kPageTransitionDuration);
            }
            // Set even when no page was available, so a burst that hits the first or last page
            // does not turn a page later on.
            wheelHasTriggered_ = true;
        }
        lastWheelDirection_ = direction;
    }
    keepWheelBurstAlive();
}

void PageTransitionController::keepWheelBurstAlive() {
    wheelReset_.schedule(main_, kWheelResetDelay, lifetime_.guard([this] {
        // After the delay, the next wheel event starts a fresh burst.
        wheelHasTriggered_ = false;
        lastWheelDirection_ = 0;
    }));
}

double PageTransitionController::swipeCommitDistance() const {
    // The width floor of 1 keeps the division finite for a zero-width grid. For example, a
    // threshold of 50 over width 400 gives 0.125, while width 1000 gives 0.05, which is clamped to
    // 0.1.
    const double width = std::max(1.0, host_.shownGridWidth());
    return std::clamp(host_.pageGestureThreshold() / width, kSwipeFractionMin, kSwipeFractionMax);
}

double PageTransitionController::mapSwipeTranslation(double dx) const {
    // Scales pad units so that a translation equal to the commit distance maps to the threshold in
    // points: 0.125 becomes 50 in the example above.
    return dx / swipeCommitDistance() * host_.pageGestureThreshold();
}

void PageTransitionController::setSwipeDetectorRunning(bool running) {
    isSwipeDetectorRunning_ = running;
}

void PageTransitionController::swipeDetectorStopped() {
    isSwipeDetectorRunning_ = false;
    swipeStart_.reset();
    swipeLastChanged_.reset();
    view_.resetMovedView();
}

void PageTransitionController::handleSwipe(const SwipeSample& sample) {
    // Samples from a hidden launcher or during an item drag are dropped without touching the swipe
    // state.
    if (!isSwipeDetectorRunning_ || !host_.isLauncherVisible() || host_.isItemDragInProgress()) {
        return;
    }
    switch (sample.phase) {
        case SwipeSamplePhase::began:
            // A began sample while settling still records the start, so a later ended sample has
            // its reference.
            if (!state_.isSettling()) {
                state_ = PageTransitionState::dragging();
            }
            swipeStart_ = sample;
            swipeLastChanged_.reset();
            applyLiveOffset(mapSwipeTranslation(sample.translationX));
            break;
        case SwipeSamplePhase::changed:
            if (state_.isSettling()) {
                return;
            }
            swipeLastChanged_ = sample;
            applyLiveOffset(mapSwipeTranslation(sample.translationX));
            break;
        case SwipeSamplePhase::ended:
            finishSwipe(sample);
            break;
    }
}

Duration PageTransitionController::swipeTransitionDuration(double acceleration) {
    const double a = std::abs(acceleration);
    // The negated test also sends NaN to the longest duration.
    if (!(a > kAccelerationThreshold)) {
        return LauncherAnimations::kPageTransitionDuration;
    }
    // q runs from 0 just above the threshold to 1 at the reference. q²(3 − 2q) eases both ends; at
    // q = 0.5 it gives 0.5, half way between the longest and the shortest duration.
    const double q = std::log(1 + std::min(kAccelerationReference, a) - kAccelerationThreshold) /
                     std::log(1 + kAccelerationReference - kAccelerationThreshold);
    const double longest = toSeconds(LauncherAnimations::kPageTransitionDuration);
    const double shortest = toSeconds(LauncherAnimations::kPageTransitionMinDuration);
    return seconds(longest - (longest - shortest) * q * q * (3 - 2 * q));
}

void PageTransitionController::finishSwipe(const SwipeSample& ended) {
    if (state_.isSettling()) {
        view_.resetMovedView();
        swipeStart_.reset();
        swipeLastChanged_.reset();
        return;
    }
    // Distance, time and acceleration are measured from the began sample to the last changed one,
    // or to the ended one if there was none. The dt floor keeps the division finite.
    const SwipeSample reference = swipeLastChanged_.value_or(ended);
    const double dx = reference.translationX - (swipeStart_ ? swipeStart_->translationX : 0);
    const double dt = swipeStart_ ? std::max(0.0001, reference.timestamp - swipeStart_->timestamp) : 0.0001;
    const double acceleration = (reference.velocityX - (swipeStart_ ? swipeStart_->velocityX : 0)) / dt;
    // Committing needs both enough distance and a strong enough change in velocity; a slow, long
    // drag springs back.
    const bool commit = std::abs(dx) >= swipeCommitDistance() && std::abs(acceleration) >= kAccelerationThreshold;
    const double mapped = mapSwipeTranslation(reference.translationX);
    if (commit) {
        // false means the acceleration-derived duration is used.
        if (goToNeighbourPage(swipeTransitionDuration(acceleration), false, dx, presentationOffset())) {
            liveOffset_ = 0;
        } else if (mapped != 0) {
            springBack(std::abs(mapped));
        }
    } else if (mapped != 0) {
        springBack(std::abs(mapped));
    } else {
        view_.resetMovedView();
    }
    endGestureIfDragging();
    swipeStart_.reset();
    swipeLastChanged_.reset();
}

void PageTransitionController::emptyAreaDragBegan() {
    if (state_.isSettling()) {
        return;
    }
    state_ = PageTransitionState::dragging();
    hasTriggeredEmptyAreaDrag_ = false;
}

void PageTransitionController::emptyAreaDragChanged(double delta) {
    // delta is used as the drag's total displacement since it began, not as an increment.
    if (state_.isSettling() || hasTriggeredEmptyAreaDrag_) {
        return;
    }
    applyLiveOffset(delta);
    if (std::abs(delta) >= host_.pageGestureThreshold() && !neighbourPage(delta).blocked) {
        hasTriggeredEmptyAreaDrag_ = true;
        if (goToNeighbourPage(LauncherAnimations::kPageTransitionDuration, true, delta, presentationOffset())) {
            liveOffset_ = 0;
        } else if (delta != 0) {
            springBack(std::abs(delta));
        }
    }
}

void PageTransitionController::emptyAreaDragEnded(double delta) {
    if (state_.isSettling()) {
        view_.resetMovedView();
    } else if (hasTriggeredEmptyAreaDrag_) {
        view_.resetMovedView();
    } else if (std::abs(delta) >= host_.pageGestureThreshold()) {
        if (goToNeighbourPage(LauncherAnimations::kPageTransitionDuration, true, delta, presentationOffset())) {
            liveOffset_ = 0;
        } else if (delta != 0) {
            springBack(std::abs(delta));
        }
    } else if (delta != 0) {
        springBack(std::abs(delta));
    } else {
        view_.resetMovedView();
    }
    // Re-arms for the next empty-area drag.
    hasTriggeredEmptyAreaDrag_ = false;
    endGestureIfDragging();
}

void PageTransitionController::endGestureIfDragging() {
    if (state_.isDragging()) {
        state_ = PageTransitionState::idle();
    }
}

}  // namespace tb
