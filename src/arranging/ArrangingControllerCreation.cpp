// Folder creation and spring-loaded folders: resting a dragged application on another one, or
// on a folder, while dragging in the main grid.

#include "arranging/ArrangingAnimations.h"
#include "arranging/ArrangingController.h"

#include "base/Ids.h"
#include "launcher/CategoryNames.h"
#include "launcher/LauncherLayoutStore.h"
#include "model/LayoutTree.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

// How long each of the bubble's phases lasts.
constexpr Duration kBubbleGrowTime = *ArrangingAnimations::kBubbleGrow.opacity.endTime();
constexpr Duration kBubbleHoldTime = *ArrangingAnimations::kBubbleHold.endTime();
constexpr Duration kBubbleFadeTime = *ArrangingAnimations::kBubbleFade.endTime();
constexpr Duration kBubbleCancelTime = *ArrangingAnimations::bubbleCancel(1).endTime();

}  // namespace

using namespace layout;

namespace {

// Straight-line distance between two points, compared against kFolderHoverMoveThreshold to tell a
// resting pointer from a moving one.
double pointDistance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// Always cancels the hover timer. While a bubble runs, only `hasLeft` ends it: it clears the
// hovered item and the animation but leaves the anchor. Without a bubble, every mode clears the
// item and the anchor.
void ArrangingController::resetFolderHover(HoverReset mode) {
    folderHoverTimer_.cancel();
    if (bubblePhase_ != BubblePhase::none) {
        if (mode != HoverReset::hasLeft) {
            return;  // a running bubble survives
        }
        hoveringFolderItem_.reset();
    } else {
        hoveringFolderItem_.reset();
        folderHoverAnchor_.reset();
    }
    folderHoverDelaySatisfied_ = false;
    cancelFolderCreationAnimation();
}

// When a pending target and a cell under the pointer both exist, the answer comes from comparing
// ids. Otherwise it falls back to the frame recorded when the bubble started, so a pointer between
// cells can still count as over the target.
bool ArrangingController::isPointerOverCreationTarget(Point location) const {
    const auto under = itemUnder(location);
    if (pendingFolderCreationTarget_ && under) {
        return shownItems()[static_cast<std::size_t>(*under)].id() == pendingFolderCreationTarget_->id();
    }
    return pendingFolderCreationTargetFrame_ && pendingFolderCreationTargetFrame_->contains(location);
}

// Opacity is read from the current phase's curve at the time elapsed since that phase began; the
// holding phase counts as full opacity. The overlay counts as visible only above
// kBubbleVisibleOpacity.
bool ArrangingController::isCreationOverlayVisible() const {
    if (!pendingFolderCreationTarget_ || !folderHoverDelaySatisfied_ || bubblePhase_ == BubblePhase::none) {
        return false;
    }
    const Duration elapsed = seconds(nowSeconds() - bubbleStartTime_);
    double opacity = 1;
    if (bubblePhase_ == BubblePhase::growing) {
        opacity = ArrangingAnimations::kBubbleGrow.opacity.valueAt(elapsed);
    } else if (bubblePhase_ == BubblePhase::fading) {
        opacity = ArrangingAnimations::kBubbleFade.valueAt(elapsed);
    }
    return opacity > ArrangingAnimations::kBubbleVisibleOpacity;
}

// Looser than isPointerOverCreationTarget: the drop also hits when the hovered item is the target,
// even if the cell under the pointer differs. Checks go by cell id, then hovered item, then
// recorded frame.
bool ArrangingController::dropHitsCreationTarget(Point location) const {
    if (!pendingFolderCreationTarget_) {
        return false;
    }
    const QString& id = pendingFolderCreationTarget_->id();
    if (const auto under = itemUnder(location)) {
        if (shownItems()[static_cast<std::size_t>(*under)].id() == id) {
            return true;
        }
    }
    if (hoveringFolderItem_ && hoveringFolderItem_->id() == id) {
        return true;
    }
    return pendingFolderCreationTargetFrame_ && pendingFolderCreationTargetFrame_->contains(location);
}

void ArrangingController::updateFolderHover(std::optional<int> reorderTarget, Point location) {
    const auto overTarget = [this, location] {
        return isPointerOverCreationTarget(location) ? HoverReset::stillOverTarget : HoverReset::hasLeft;
    };
    // A pending reorder wins over any hover: the timer and a running bubble both end.
    if (reorderTarget) {
        resetFolderHover(HoverReset::hasLeft);
        return;
    }
    // No folder is made just after leaving a folder, without a drag, or while a folder is carried.
    // A running bubble still survives while the pointer stays on its target.
    if (justExitedFolder_ || !drag() || drag()->item.content().isFolder()) {
        resetFolderHover(overTarget());
        return;
    }
    // While a bubble runs, moving within the target changes nothing; only leaving it cancels.
    if (bubblePhase_ != BubblePhase::none) {
        if (!isPointerOverCreationTarget(location)) {
            resetFolderHover(HoverReset::hasLeft);
        }
        return;
    }
    const auto under = itemUnder(location);
    if (!under) {
        resetFolderHover(overTarget());
        return;
    }
    const RudidiveItem target = shownItems()[static_cast<std::size_t>(*under)];
    // A new anchor is taken when the pointer first rests or reaches a different cell than the
    // hovered one.
    if (!folderHoverAnchor_ || !hoveringFolderItem_ || hoveringFolderItem_->id() != target.id()) {
        folderHoverAnchor_ = location;
    }
    // A drift beyond 10 points restarts the wait. For example, with the anchor at (100,100),
    // (106,108) is exactly 10 away and keeps the timer, while (107,108) is about 10.6 and resets
    // it. The reset clears the anchor, so the next update anchors afresh.
    if (pointDistance(location, *folderHoverAnchor_) > kFolderHoverMoveThreshold) {
        folderHoverAnchor_ = location;
        resetFolderHover(HoverReset::hasLeft);
        return;
    }
    // The carried item's own cell and placeholders are never targets.
    if (target.id() == drag()->item.id() || isPlaceholder(target)) {
        resetFolderHover(overTarget());
        return;
    }
    if (!target.content().isApp() && !target.content().isFolder()) {
        resetFolderHover(overTarget());
        return;
    }
    // The same target seen again keeps its timer running.
    if (hoveringFolderItem_ && hoveringFolderItem_->id() == target.id()) {
        return;  // the same target again: the timer keeps running
    }
    // With no bubble running here, resetFolderHover clears the anchor, so it is saved across the
    // reset and put back.
    const Point anchor = *folderHoverAnchor_;
    resetFolderHover(HoverReset::unspecified);
    folderHoverAnchor_ = anchor;
    hoveringFolderItem_ = target;
    const bool overFolder = target.content().isFolder();
    // After 0.5 s of rest, a folder target is spring-loaded and an application target starts the
    // bubble. Which of the two applies is fixed when the timer is scheduled.
    folderHoverTimer_.schedule(scheduler_.main(), kFolderOpenDelay, lifetime_.guard([this, overFolder] {
        if (overFolder) {
            springLoadFolder();
        } else {
            folderHoverFiredOverApplication();
        }
    }));
}

// Only an application resting on an application starts creation; any other pair just clears the
// hover.
void ArrangingController::folderHoverFiredOverApplication() {
    if (!hoveringFolderItem_ || !drag() || !hoveringFolderItem_->content().isApp() || !drag()->item.content().isApp()) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    folderHoverDelaySatisfied_ = true;
    suppressFolderOpenAfterCreation_ = false;
    const RudidiveItem target = *hoveringFolderItem_;
    const RudidiveItem dragged = drag()->item;
    startFolderCreation(target, dragged);
}

// Runs the bubble's phases grow, hold and fade, each recording its start time for
// isCreationOverlayVisible. The first two steps go through folderCreationWork_, so
// cancelFolderCreationAnimation stops them.
void ArrangingController::startFolderCreation(const RudidiveItem& target, const RudidiveItem& dragged) {
    cancelFolderCreationAnimation();
    pendingFolderCreationTarget_ = target;
    // The cell is looked up by the hovered item's id. When it is not on the shown page, the folder
    // is made at once.
    const auto shownAt = hoveringFolderItem_ ? indexOfId(shownItems(), hoveringFolderItem_->id()) : std::nullopt;
    if (!shownAt) {
        // The target is no longer shown: the folder is made without a bubble.
        pendingFolderCreationTarget_.reset();
        createFolderAndContinueDrag(target, dragged);
        return;
    }
    const int index = *shownAt;
    bubbleCell_ = index;
    bubblePhase_ = BubblePhase::growing;
    bubbleStartTime_ = nowSeconds();
    pendingFolderCreationTargetFrame_ = frameOfItem(index);
    folderHoverDelaySatisfied_ = true;
    dragView_.showCreationBubble(index, ItemDragView::BubblePhase::grow, kBubbleGrowTime);
    folderCreationWork_.schedule(scheduler_.main(), kBubbleGrowTime, lifetime_.guard([this, target, dragged, index] {
        bubblePhase_ = BubblePhase::holding;
        bubbleStartTime_ = nowSeconds();
        dragView_.showCreationBubble(index, ItemDragView::BubblePhase::hold, kBubbleHoldTime);
        folderCreationWork_.schedule(scheduler_.main(), kBubbleHoldTime, lifetime_.guard([this, target, dragged, index] {
            bubblePhase_ = BubblePhase::fading;
            bubbleStartTime_ = nowSeconds();
            dragView_.showCreationBubble(index, ItemDragView::BubblePhase::fade, kBubbleFadeTime);
            // The end of the fade is not cancelled with the bubble: once fading, the folder is
            // made unless a drop or the end of the drag suppressed it.
            scheduler_.main().asyncAfter(kBubbleFadeTime,
                                         lifetime_.guard([this, target, dragged, session = dragSession_] {
                                             // Only a bubble still fading is ended, so a newer
                                             // bubble's phase is left alone.
                                             if (bubblePhase_ == BubblePhase::fading) {
                                                 bubblePhase_ = BubblePhase::none;
                                             }
                                             // The session captured at the start of the fade stops
                                             // this step from acting on a later drag.
                                             if (session == dragSession_ && !suppressFolderOpenAfterCreation_) {
                                                 createFolderAndContinueDrag(target, dragged);
                                             }
                                         }));
        }));
    }));
}

// Shows the cancel phase only when a bubble was drawn on a known cell, then clears every piece of
// pending-creation state.
void ArrangingController::cancelFolderCreationAnimation() {
    folderCreationWork_.cancel();
    if (bubblePhase_ != BubblePhase::none && bubbleCell_) {
        dragView_.showCreationBubble(*bubbleCell_, ItemDragView::BubblePhase::cancel, kBubbleCancelTime);
    }
    bubblePhase_ = BubblePhase::none;
    bubbleCell_.reset();
    pendingFolderCreationTarget_.reset();
    pendingFolderCreationTargetFrame_.reset();
    folderHoverDelaySatisfied_ = false;
    suppressFolderOpenAfterCreation_ = false;
}

// The folder gets a single page holding `apps`, titled by suggestedFolderName. Both ids are fresh,
// the page's drawn before the folder's.
RudidiveItem ArrangingController::makeFolderOf(const RudidiveItem::List& apps) const {
    const QString pageId = newUuidString();  // the page's id comes before the folder's
    const QString folderId = newUuidString();
    return RudidiveItem::makeFolder(folderId, launcher::suggestedFolderName(apps, workspace_),
                                    {RudidiveItem::makePage(pageId, std::nullopt, apps)});
}

// Puts a folder holding only the target in the target's place and opens it for the ongoing drag;
// the carried item is not put inside here.
void ArrangingController::createFolderAndContinueDrag(const RudidiveItem& target, const RudidiveItem& dragged) {
    pendingFolderCreationTarget_.reset();
    pendingFolderCreationTargetFrame_.reset();
    folderHoverDelaySatisfied_ = false;
    if (!target.content().isApp() || !dragged.content().isApp()) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    if (!drag() || drag()->item.id() != dragged.id() || !state_.isDragSessionActive()) {
        return;  // the drag is over: nothing is carried into a folder any more
    }
    // While a folder is shown, the carried item is removed from the state's pages, and those pages
    // are written as that folder's before returning to the root pages.
    if (isFolderShown()) {
        state_.removeFromAllPages(dragged.id());
        writeFolderPages(openFolderItem().id(), state_.pages());
        leaveFolderView();
        state_.setDragSourcePage(state_.pageIndex());
    }
    // The carried item leaves the root pages wherever it is: a layout change during the drag
    // may have moved it off its source page.
    state_.removeFromAllPages(dragged.id());
    Pages pages = state_.pages();
    const int current = state_.pageIndex();
    // The target leaves wherever it is (a layout change may have moved it off the shown page).
    std::optional<int> at;
    // The insertion index comes only from the first match on the shown page, while the target is
    // removed from every page. For example, with the target at index 3 of page 1 and page 1 shown,
    // the folder goes to index 3; with the target only on page 2, the folder is appended to page
    // 1.
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (const auto index = indexOfId(pages[k], target.id())) {
            if (static_cast<int>(k) == current && !at) {
                at = *index;
            }
            removeAllIds(pages[k], target.id());
        }
    }
    const RudidiveItem folder = makeFolderOf({target});
    auto& page = pages[static_cast<std::size_t>(current)];
    const int size = static_cast<int>(page.size());
    page.insert(page.begin() + (at ? std::min(*at, size) : size), folder);
    state_.setShownItems(page);
    state_.setPages(std::move(pages));
    commitPages();
    // This flag is set before the folder opens.
    state_.setDragEnteredFolderFromMainGrid(true);
    showFolderForDrag(folder, {{target}});
}

// The icon's rect is read before the state switches to the folder and becomes the panel's starting
// frame. Empty pages become one empty page, so an open folder always has at least one page.
void ArrangingController::showFolderForDrag(const RudidiveItem& folder, const Pages& folderPages) {
    const std::optional<Rect> source = folderIconRect(folder.id());
    state_.openFolder(folder, folderPages.empty() ? Pages{RudidiveItem::List{}} : folderPages);
    ++folderPresentationToken_;
    panelView_.showFolderTitle(shownFolderTitle(folder));
    view_.showFolder(folder);
    presentPanel(source);
    state_.showDisplayedPage();
    state_.setDragSourcePage(std::nullopt);
    state_.setDragHoverIndex(std::nullopt);
    resetFolderHover(HoverReset::unspecified);
    vc_.updatePageControl();
    vc_.applyGridLayout();
    reloadShownGrid();
}

// Only a folder target with a non-folder carried item and no folder already shown is opened.
void ArrangingController::springLoadFolder() {
    if (!hoveringFolderItem_ || !hoveringFolderItem_->content().isFolder() || !drag() ||
        drag()->item.content().isFolder() || isFolderShown()) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    // The folder as stored now; one that is gone is not opened (a drop in it would be lost).
    const std::optional<RudidiveItem> folder = findFolder(store_.rootPages(), hoveringFolderItem_->id());
    if (!folder) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    // The carried item leaves the root pages and they are committed before the folder opens. An
    // item dragged out of a folder does not set the entered-from-main-grid flag.
    state_.removeFromAllPages(drag()->item.id());
    commitPages();
    if (!drag()->source.folderId) {
        state_.setDragEnteredFolderFromMainGrid(true);
    }
    showFolderForDrag(*folder, pageItems(folder->children()));
}

// On a drop over the creation target, a folder of the target and the dragged item takes the
// target's place. An invalid pair, or an item dropped on itself, restores the drag instead.
void ArrangingController::createFolderAtDrop(const RudidiveItem& target, const RudidiveItem& dragged) {
    pendingFolderCreationTarget_.reset();
    pendingFolderCreationTargetFrame_.reset();
    folderHoverDelaySatisfied_ = false;
    if (!target.content().isApp() || !dragged.content().isApp() || target.id() == dragged.id()) {
        restoreCancelledDrag();
        return;
    }
    state_.removeFromAllPages(dragged.id());
    Pages pages = state_.pages();
    const int current = state_.pageIndex();
    // The target's page: the shown one when it is there, else the first that has it.
    std::optional<int> targetPage;
    // The `current` bound guards a page index past the end of `pages`.
    if (current < static_cast<int>(pages.size()) && indexOfId(pages[static_cast<std::size_t>(current)], target.id())) {
        targetPage = current;
    } else {
        for (std::size_t p = 0; p < pages.size() && !targetPage; ++p) {
            if (indexOfId(pages[p], target.id())) {
                targetPage = static_cast<int>(p);
            }
        }
    }
    RudidiveItem::List members{target, dragged};
    std::optional<int> at;
    if (targetPage) {
        at = indexOfId(pages[static_cast<std::size_t>(*targetPage)], target.id());
        for (auto& page : pages) {
            removeAllIds(page, target.id());
        }
    } else {
        // The target left the layout during the drag: only the dragged application is placed.
        targetPage = current;
        members = {};
    }
    auto& page = pages[static_cast<std::size_t>(*targetPage)];
    const RudidiveItem placed = members.empty() ? dragged : makeFolderOf(members);
    const int size = static_cast<int>(page.size());
    page.insert(page.begin() + (at ? std::min(*at, size) : size), placed);
    // Placeholders are removed after insertion, so the insertion index was counted with them still
    // present.
    page = withoutPlaceholders(page);
    state_.setShownItems(page);
    state_.setPages(std::move(pages));
    // The shown page follows the target's page. For example, with the target at index 4 of page 2
    // while page 0 is shown, the folder lands there and page 2 is shown.
    state_.setPageIndex(*targetPage);
    commitPages();
    reloadShownGrid();
}

}  // namespace tb
