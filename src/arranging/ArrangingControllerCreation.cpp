// Folder creation and spring-loaded folders: resting a dragged application on another one, or
// on a folder, while dragging in the main grid.

#include "arranging/ArrangingController.h"

#include "base/Ids.h"
#include "launcher/CategoryNames.h"
#include "launcher/LauncherLayoutStore.h"
#include "model/LayoutTree.h"

#include <algorithm>
#include <cmath>

namespace tb {

using namespace layout;

namespace {

double pointDistance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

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

bool ArrangingController::isPointerOverCreationTarget(Point location) const {
    const auto under = itemUnder(location);
    if (pendingFolderCreationTarget_ && under) {
        return vc_.filteredItems_[static_cast<std::size_t>(*under)].id() == pendingFolderCreationTarget_->id();
    }
    return pendingFolderCreationTargetFrame_ && pendingFolderCreationTargetFrame_->contains(location);
}

bool ArrangingController::isCreationOverlayVisible() const {
    if (!pendingFolderCreationTarget_ || !folderHoverDelaySatisfied_ || bubblePhase_ == BubblePhase::none) {
        return false;
    }
    const double elapsed = nowSeconds() - bubbleStartTime_;
    double opacity = 1;
    if (bubblePhase_ == BubblePhase::growing) {
        const double t = std::clamp(elapsed / toSeconds(kBubbleGrow), 0.0, 1.0);
        opacity = 1 - (1 - t) * (1 - t);  // ease-out
    } else if (bubblePhase_ == BubblePhase::fading) {
        opacity = 1 - std::clamp(elapsed / toSeconds(kBubbleFade), 0.0, 1.0);
    }
    return opacity > 0.05;
}

bool ArrangingController::dropHitsCreationTarget(Point location) const {
    if (!pendingFolderCreationTarget_) {
        return false;
    }
    const QString& id = pendingFolderCreationTarget_->id();
    if (const auto under = itemUnder(location)) {
        if (vc_.filteredItems_[static_cast<std::size_t>(*under)].id() == id) {
            return true;
        }
    }
    if (hoveringFolderItem_ && hoveringFolderItem_->id() == id) {
        return true;
    }
    return pendingFolderCreationTargetFrame_ && pendingFolderCreationTargetFrame_->contains(location);
}

void ArrangingController::updateFolderHover(int index, Point location) {
    const auto overTarget = [this, location] {
        return isPointerOverCreationTarget(location) ? HoverReset::stillOverTarget : HoverReset::hasLeft;
    };
    if (index >= 0) {
        resetFolderHover(HoverReset::hasLeft);
        return;
    }
    if (justExitedFolder_ || !draggedItem_ || draggedItem_->content().isFolder()) {
        resetFolderHover(overTarget());
        return;
    }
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
    const RudidiveItem target = vc_.filteredItems_[static_cast<std::size_t>(*under)];
    if (!folderHoverAnchor_ || !hoveringFolderItem_ || hoveringFolderItem_->id() != target.id()) {
        folderHoverAnchor_ = location;
    }
    if (pointDistance(location, *folderHoverAnchor_) > kFolderHoverMoveThreshold) {
        folderHoverAnchor_ = location;
        resetFolderHover(HoverReset::hasLeft);
        return;
    }
    if (target.id() == draggedItem_->id() || isPlaceholder(target)) {
        resetFolderHover(overTarget());
        return;
    }
    if (!target.content().isApp() && !target.content().isFolder()) {
        resetFolderHover(overTarget());
        return;
    }
    if (hoveringFolderItem_ && hoveringFolderItem_->id() == target.id()) {
        return;  // the same target again: the timer keeps running
    }
    const Point anchor = *folderHoverAnchor_;
    resetFolderHover(HoverReset::unspecified);
    folderHoverAnchor_ = anchor;
    hoveringFolderItem_ = target;
    const bool overFolder = target.content().isFolder();
    folderHoverTimer_.schedule(scheduler_.main(), kFolderOpenDelay, lifetime_.guard([this, overFolder] {
        if (overFolder) {
            springLoadFolder();
        } else {
            folderHoverFiredOverApplication();
        }
    }));
}

void ArrangingController::folderHoverFiredOverApplication() {
    if (!hoveringFolderItem_ || !draggedItem_ || !hoveringFolderItem_->content().isApp() ||
        !draggedItem_->content().isApp()) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    folderHoverDelaySatisfied_ = true;
    suppressFolderOpenAfterCreation_ = false;
    startFolderCreation(*hoveringFolderItem_, *draggedItem_);
}

void ArrangingController::startFolderCreation(const RudidiveItem& target, const RudidiveItem& dragged) {
    cancelFolderCreationAnimation();
    pendingFolderCreationTarget_ = target;
    const auto shownAt = hoveringFolderItem_ ? indexOfId(vc_.filteredItems_, hoveringFolderItem_->id()) : std::nullopt;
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
    dragView_.showCreationBubble(index, ItemDragView::BubblePhase::grow, kBubbleGrow);
    folderCreationWork_.schedule(scheduler_.main(), kBubbleGrow, lifetime_.guard([this, target, dragged] {
        bubblePhase_ = BubblePhase::holding;
        bubbleStartTime_ = nowSeconds();
        dragView_.showCreationBubble(bubbleCell_, ItemDragView::BubblePhase::hold, kBubbleHold);
        folderCreationWork_.schedule(scheduler_.main(), kBubbleHold, lifetime_.guard([this, target, dragged] {
            bubblePhase_ = BubblePhase::fading;
            bubbleStartTime_ = nowSeconds();
            dragView_.showCreationBubble(bubbleCell_, ItemDragView::BubblePhase::fade, kBubbleFade);
            // The end of the fade is not cancelled with the bubble: once fading, the folder is
            // made unless a drop or the end of the drag suppressed it.
            scheduler_.main().asyncAfter(kBubbleFade, lifetime_.guard([this, target, dragged, session = dragSession_] {
                if (bubblePhase_ == BubblePhase::fading) {
                    bubblePhase_ = BubblePhase::none;
                }
                if (session == dragSession_ && !suppressFolderOpenAfterCreation_) {
                    createFolderAndContinueDrag(target, dragged);
                }
            }));
        }));
    }));
}

void ArrangingController::cancelFolderCreationAnimation() {
    folderCreationWork_.cancel();
    if (bubblePhase_ != BubblePhase::none) {
        dragView_.showCreationBubble(bubbleCell_, ItemDragView::BubblePhase::cancel, kBubbleCancelFade);
    }
    bubblePhase_ = BubblePhase::none;
    pendingFolderCreationTarget_.reset();
    pendingFolderCreationTargetFrame_.reset();
    folderHoverDelaySatisfied_ = false;
    suppressFolderOpenAfterCreation_ = false;
}

RudidiveItem ArrangingController::makeFolderOf(const RudidiveItem::List& apps) const {
    const QString pageId = newUuidString();  // the page's id comes before the folder's
    const QString folderId = newUuidString();
    return RudidiveItem::makeFolder(folderId, launcher::suggestedFolderName(apps, vc_.workspace_),
                                    {RudidiveItem::makePage(pageId, std::nullopt, apps)});
}

void ArrangingController::createFolderAndContinueDrag(const RudidiveItem& target, const RudidiveItem& dragged) {
    pendingFolderCreationTarget_.reset();
    pendingFolderCreationTargetFrame_.reset();
    folderHoverDelaySatisfied_ = false;
    if (!target.content().isApp() || !dragged.content().isApp()) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    if (!draggedItem_ || draggedItem_->id() != dragged.id() || !isDragSessionActive_) {
        return;  // the drag is over: nothing is carried into a folder any more
    }
    if (isFolderShown()) {
        for (auto& page : vc_.pages_) {
            removeAllIds(page, dragged.id());
        }
        writeFolderPages(vc_.activeFolder_->id(), vc_.pages_);
        leaveFolderView();
        draggedItem_ = dragged;
        dragSourcePageIndex_ = vc_.currentPageIndex_;
    }
    // The carried item leaves the root pages wherever it is: a layout change during the drag
    // may have moved it off its source page.
    auto& pages = vc_.pages_;
    for (auto& page : pages) {
        removeAllIds(page, dragged.id());
    }
    const int current = vc_.currentPageIndex_;
    // The target leaves wherever it is (a layout change may have moved it off the shown page).
    int at = -1;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (const auto index = indexOfId(pages[k], target.id())) {
            if (static_cast<int>(k) == current && at < 0) {
                at = *index;
            }
            removeAllIds(pages[k], target.id());
        }
    }
    const RudidiveItem folder = makeFolderOf({target});
    auto& page = pages[static_cast<std::size_t>(current)];
    page.insert(page.begin() + (at < 0 ? static_cast<int>(page.size()) : std::min(at, static_cast<int>(page.size()))),
                folder);
    vc_.filteredItems_ = page;
    commitPages();
    dragFromMainView_ = true;
    showFolderForDrag(folder, {{target}});
}

void ArrangingController::showFolderForDrag(const RudidiveItem& folder, const Pages& folderPages) {
    vc_.rootPageIndexBackup_ = vc_.currentPageIndex_;
    const std::optional<Rect> source = folderIconRect(folder.id());
    vc_.activeFolder_ = folder;
    activeFolderPages_ = folder.children();
    ++folderPresentationToken_;
    panelView_.showFolderTitle(shownFolderTitle(folder));
    vc_.view_.showFolder(vc_.activeFolder_);
    presentPanel(source);
    vc_.pages_ = folderPages.empty() ? Pages{RudidiveItem::List{}} : folderPages;
    vc_.searchIndex_.reset();
    vc_.currentPageIndex_ = 0;
    vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
    dragSourcePageIndex_ = -1;
    hasPlaceholder_ = false;
    currentHoverIndex_ = -1;
    resetFolderHover(HoverReset::unspecified);
    vc_.updatePageControl();
    vc_.applyGridLayout();
    reloadShownGrid();
}

void ArrangingController::springLoadFolder() {
    if (!hoveringFolderItem_ || !hoveringFolderItem_->content().isFolder() || !draggedItem_ ||
        draggedItem_->content().isFolder() || isFolderShown()) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    // The folder as stored now; one that is gone is not opened (a drop in it would be lost).
    const std::optional<RudidiveItem> folder = findFolder(vc_.store_.rootPages(), hoveringFolderItem_->id());
    if (!folder) {
        resetFolderHover(HoverReset::unspecified);
        return;
    }
    for (auto& page : vc_.pages_) {
        removeAllIds(page, draggedItem_->id());
    }
    commitPages();
    if (!originalFolderId_) {
        dragFromMainView_ = true;
    }
    showFolderForDrag(*folder, pageItems(folder->children()));
}

void ArrangingController::createFolderAtDrop(const RudidiveItem& target, const RudidiveItem& dragged) {
    pendingFolderCreationTarget_.reset();
    pendingFolderCreationTargetFrame_.reset();
    folderHoverDelaySatisfied_ = false;
    if (!target.content().isApp() || !dragged.content().isApp() || target.id() == dragged.id()) {
        restoreCancelledDrag();
        return;
    }
    auto& pages = vc_.pages_;
    for (auto& page : pages) {
        removeAllIds(page, dragged.id());
    }
    int g = -1;
    int k = -1;
    const int current = vc_.currentPageIndex_;
    if (current < static_cast<int>(pages.size()) &&
        indexOfId(pages[static_cast<std::size_t>(current)], target.id()).has_value()) {
        g = current;
    } else {
        for (std::size_t p = 0; p < pages.size() && g < 0; ++p) {
            if (indexOfId(pages[p], target.id()).has_value()) {
                g = static_cast<int>(p);
            }
        }
    }
    RudidiveItem::List members{target, dragged};
    if (g >= 0) {
        k = *indexOfId(pages[static_cast<std::size_t>(g)], target.id());
        for (auto& page : pages) {
            removeAllIds(page, target.id());
        }
    } else {
        // The target left the layout during the drag: only the dragged application is placed.
        g = current;
        members = {};
    }
    auto& page = pages[static_cast<std::size_t>(g)];
    const RudidiveItem placed = members.empty() ? dragged : makeFolderOf(members);
    page.insert(page.begin() + (k < 0 ? static_cast<int>(page.size()) : std::min(k, static_cast<int>(page.size()))),
                placed);
    page = withoutPlaceholders(page);
    vc_.filteredItems_ = page;
    vc_.currentPageIndex_ = g;
    commitPages();
    reloadShownGrid();
}

}  // namespace tb
