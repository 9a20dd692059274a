#include "arranging/ArrangingController.h"

#include "arranging/InsertionIndex.h"
#include "base/Ids.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/Paging.h"
#include "model/LayoutTree.h"

#include <algorithm>

namespace tb {

using namespace arranging;
using namespace layout;

ArrangingController::ArrangingController(LauncherViewController& launcher, ItemDragView& dragView,
                                         FolderPanelView& panelView, Scheduler& scheduler)
    : vc_(launcher), dragView_(dragView), panelView_(panelView), scheduler_(scheduler) {
    vc_.setArranging(this);
}

ArrangingController::~ArrangingController() {
    vc_.setArranging(nullptr);
}

// --- small queries -----------------------------------------------------------------------------

bool ArrangingController::isFolderShown() const {
    return vc_.isShowingFolder();
}

bool ArrangingController::isSearchBlocking() const {
    return !isFolderShown() && vc_.isSearching();
}

double ArrangingController::gridWidth() const {
    return vc_.shownGridFrame().size.width;
}

double ArrangingController::nowSeconds() const {
    return toSeconds(scheduler_.clock().mediaTime());
}

std::optional<int> ArrangingController::itemUnder(Point location) const {
    const FlowLayoutGeometry geometry(vc_.flowLayout_, gridWidth());
    return geometry.itemAt(location, static_cast<int>(vc_.filteredItems_.size()));
}

Rect ArrangingController::frameOfItem(int index) const {
    return FlowLayoutGeometry(vc_.flowLayout_, gridWidth()).frameOfItem(index);
}

int ArrangingController::insertionIndex(Point location) const {
    InsertionQuery query;
    query.layout = vc_.flowLayout_;
    query.boundsWidth = gridWidth();
    query.point = location;
    query.itemCount = static_cast<int>(vc_.filteredItems_.size());
    query.sameSourcePage = dragSourcePageIndex_ && *dragSourcePageIndex_ == vc_.currentPageIndex_;
    query.folderGrid = isFolderShown();
    return arranging::insertionIndex(query);
}

void ArrangingController::setDragFlags(bool dragging, bool sessionActive) {
    isDragging_ = dragging;
    isDragSessionActive_ = sessionActive;
    vc_.setItemDragState(dragging, sessionActive);
}

void ArrangingController::reloadShownGrid() {
    vc_.selectedIndex_.reset();
    vc_.view_.reloadGrid(vc_.filteredItems_);
    showHiddenSourceCell();
}

void ArrangingController::showHiddenSourceCell() {
    std::optional<int> hidden;
    if (draggedItem_ && dragSourcePageIndex_ && *dragSourcePageIndex_ == vc_.currentPageIndex_) {
        hidden = indexOfId(vc_.filteredItems_, draggedItem_->id());
    }
    dragView_.showHiddenCell(hidden);
}

// --- drag source -------------------------------------------------------------------------------

bool ArrangingController::canDragItems() const {
    return isFolderShown() || !vc_.isSearching();
}

std::optional<QString> ArrangingController::pasteboardWriterForItem(int index) {
    if (isSearchBlocking() || index < 0 || index >= static_cast<int>(vc_.filteredItems_.size())) {
        return std::nullopt;
    }
    vc_.pendingFolderOpen_.cancel();
    draggedIndex_ = index;
    draggedItem_ = vc_.filteredItems_[static_cast<std::size_t>(index)];
    dragSourcePageIndex_ = vc_.currentPageIndex_;
    originalFolderId_ = isFolderShown() ? std::optional<QString>(vc_.activeFolder_->id()) : std::nullopt;
    return draggedItem_->id();
}

void ArrangingController::draggingSessionWillBegin() {
    setDragFlags(true, true);
    ++dragSession_;
    vc_.gridDragSessionStarted();
    currentHoverIndex_ =
        draggedIndex_ && *draggedIndex_ < static_cast<int>(vc_.filteredItems_.size()) ? *draggedIndex_ : -1;
    lastDragUpdateTime_ = 0;
    vc_.pendingFolderOpen_.cancel();
    cancelFolderCreationAnimation();
    folderHoverDelaySatisfied_ = false;
    suppressFolderOpenAfterCreation_ = false;
    dragView_.showDragImage(draggedItem_);
    showHiddenSourceCell();
}

// --- drag updates ------------------------------------------------------------------------------

bool ArrangingController::validateDrop(Point location) {
    if (isSearchBlocking() || !isDragging_ || !draggedItem_) {
        return false;
    }
    const auto under = itemUnder(location);
    if (draggedItem_->content().isFolder()) {
        if (isFolderShown()) {
            return false;  // folders do not nest
        }
        if (under && vc_.filteredItems_[static_cast<std::size_t>(*under)].content().isFolder()) {
            return false;
        }
    }
    if (isFolderShown()) {
        folderExitTimer_.cancel();  // the pointer is over the folder grid again
    }
    lastDragLocation_ = location;
    checkEdge(location.x);
    int index = insertionIndex(location);
    if (under) {
        const RudidiveItem& item = vc_.filteredItems_[static_cast<std::size_t>(*under)];
        if (!isPlaceholder(item) && item.id() != draggedItem_->id()) {
            if (isFolderShown() || (dragSourcePageIndex_ && *dragSourcePageIndex_ < 0)) {
                if (isInItemCentre(frameOfItem(*under), location)) {
                    index = -1;
                }
            } else {
                index = -1;
            }
        }
    }
    if (isFolderShown()) {
        resetFolderHover(HoverReset::unspecified);
    } else {
        updateFolderHover(index, location);
    }
    scheduleReorder(index);
    return true;
}

void ArrangingController::checkEdge(double x) {
    const double width = gridWidth();
    const int current = vc_.currentPageIndex_;
    if (x < kEdgeScrollThreshold && current > 0) {
        schedulePageScroll(-1, false);
    } else if (x > width - kEdgeScrollThreshold) {
        schedulePageScroll(+1, current >= static_cast<int>(vc_.pages_.size()) - 1);
    } else {
        pageScrollTimer_.cancel();
    }
}

void ArrangingController::schedulePageScroll(int direction, bool allowNewPage) {
    if (pageScrollTimer_.isPending()) {
        return;  // the first direction wins until the timer fires or stops
    }
    pageScrollTimer_.schedule(scheduler_.main(), kPageScrollDelay, lifetime_.guard([this, direction, allowNewPage] {
        pageScrollFired(direction, allowNewPage);
    }));
}

void ArrangingController::pageScrollFired(int direction, bool allowNewPage) {
    const int target = vc_.currentPageIndex_ + direction;
    const int count = static_cast<int>(vc_.pages_.size());
    if (allowNewPage && target >= count) {
        if (!vc_.transitions_.state().isSettling()) {
            removePlaceholdersForPageChange();
            // The new page lives only here until the drop; cleaning the pages drops it if empty.
            vc_.pages_.emplace_back();
            vc_.searchIndex_.reset();
            currentHoverIndex_ = -1;
            hasPlaceholder_ = false;
            vc_.transitions_.startTransition(count, direction, 0, kNewPageTransition);
        }
    } else if (target >= 0 && target < count) {
        currentHoverIndex_ = -1;
        hasPlaceholder_ = false;
        if (target != vc_.displayedPageIndex()) {
            vc_.transitions_.startTransition(target, direction, 0, kPageTransition);
        }
    }
    pageScrollTimer_.cancel();
    showHiddenSourceCell();
}

void ArrangingController::scheduleReorder(int index) {
    if (!draggedItem_) {
        return;
    }
    if (index == -1) {
        reorderDelayTimer_.cancel();
        return;
    }
    if (index == currentHoverIndex_) {
        return;
    }
    if (index == pendingReorderIndex_ && reorderDelayTimer_.isPending()) {
        return;  // a pointer resting on the same spot keeps its reorder coming
    }
    pendingReorderIndex_ = index;
    Duration delay = kReorderDelay;
    if (isFolderShown()) {
        const bool sameSource = dragSourcePageIndex_ && *dragSourcePageIndex_ == vc_.currentPageIndex_;
        delay = sameSource ? kFolderSourceReorderDelay : kFolderReorderDelay;
    }
    reorderDelayTimer_.schedule(scheduler_.main(), delay, lifetime_.guard([this] { applyPendingReorder(); }));
}

void ArrangingController::applyPendingReorder() {
    if (!draggedItem_ || !pendingReorderIndex_) {
        return;
    }
    const double now = nowSeconds();
    const double interval = vc_.filteredItems_.size() < 60 ? kDragUpdateIntervalFast : kDragUpdateInterval;
    if (now - lastDragUpdateTime_ < interval) {
        return;  // dropped; the next drag update asks again
    }
    lastDragUpdateTime_ = now;
    if (*pendingReorderIndex_ == currentHoverIndex_) {
        return;
    }
    if (dragSourcePageIndex_ && *dragSourcePageIndex_ == vc_.currentPageIndex_) {
        moveDraggedItemOnPage(*pendingReorderIndex_);
    } else {
        movePlaceholder(*pendingReorderIndex_);
    }
}

void ArrangingController::moveDraggedItemOnPage(int target) {
    auto& items = vc_.filteredItems_;
    const auto found = indexOfId(items, draggedItem_->id());
    if (!found) {
        return;
    }
    const int from = *found;
    const int n = static_cast<int>(items.size());
    const int to = std::clamp(target, 0, n - 1);
    currentHoverIndex_ = to;
    if (from != to) {
        RudidiveItem moved = items[static_cast<std::size_t>(from)];
        items.erase(items.begin() + from);
        items.insert(items.begin() + to, std::move(moved));
        dragView_.moveGridItem(from, to, n <= kAnimatedItemLimit);
        showHiddenSourceCell();
    }
}

void ArrangingController::movePlaceholder(int target) {
    auto& items = vc_.filteredItems_;
    hasPlaceholder_ = true;
    std::vector<int> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (isPlaceholder(items[i])) {
            found.push_back(static_cast<int>(i));
        }
    }
    const auto clampTo = [&items](int index) { return std::min(static_cast<int>(items.size()), std::max(0, index)); };
    if (found.size() >= 2) {
        items = withoutPlaceholders(items);
        const int to = clampTo(target);
        items.insert(items.begin() + to, makePlaceholder());
        currentHoverIndex_ = to;
        vc_.view_.reloadGrid(items);
        return;
    }
    const bool animated = static_cast<int>(items.size()) + (found.empty() ? 1 : 0) <= kAnimatedItemLimit;
    if (found.empty()) {
        const int to = clampTo(target);
        items.insert(items.begin() + to, makePlaceholder());
        currentHoverIndex_ = to;
        dragView_.insertGridItem(to, animated);
        return;
    }
    const int at = found.front();
    int to = clampTo(target);
    if (at == to) {
        currentHoverIndex_ = to;
        return;
    }
    items.erase(items.begin() + at);
    if (at < to) {
        --to;
    }
    to = clampTo(to);
    items.insert(items.begin() + to, makePlaceholder());
    currentHoverIndex_ = to;
    dragView_.moveGridItem(at, to, animated);
}

void ArrangingController::removePlaceholdersForPageChange() {
    if (!isDragging_ && !isDragSessionActive_) {
        return;
    }
    auto& items = vc_.filteredItems_;
    if (std::none_of(items.begin(), items.end(), isPlaceholder)) {
        return;
    }
    items = withoutPlaceholders(items);
    currentHoverIndex_ = -1;
    hasPlaceholder_ = false;
    vc_.view_.reloadGrid(items);
}

void ArrangingController::rootPagesReloaded() {
    // The shown page came back in the stored order, without a placeholder: the next drag
    // update puts the dragged item (or its placeholder) under the pointer again.
    currentHoverIndex_ = -1;
    hasPlaceholder_ = false;
    showHiddenSourceCell();
}

// --- drop --------------------------------------------------------------------------------------

int ArrangingController::dropIndex(Point location) const {
    const int n = static_cast<int>(vc_.filteredItems_.size());
    const int c = insertionIndex(location);
    if (c >= 0) {
        return std::min(n, c);
    }
    if (isFolderShown()) {
        if (const auto under = itemUnder(location)) {
            const RudidiveItem& item = vc_.filteredItems_[static_cast<std::size_t>(*under)];
            if (!isPlaceholder(item) && (!draggedItem_ || item.id() != draggedItem_->id())) {
                const int after = location.x >= frameOfItem(*under).midX() ? 1 : 0;
                return std::clamp(*under + after, 0, n);
            }
        }
        return n;
    }
    if (!dragSourcePageIndex_) {
        return 0;
    }
    if (*dragSourcePageIndex_ < 0) {
        return n;
    }
    return std::clamp(currentHoverIndex_, 0, n);
}

void ArrangingController::removeDraggedItemElsewhere(int keepPage) {
    // The dragged item stays exactly once: where it was just put on `keepPage`. A layout change
    // that arrived during the drag may have brought another copy in.
    const QString id = draggedItem_->id();
    for (std::size_t k = 0; k < vc_.pages_.size(); ++k) {
        if (static_cast<int>(k) != keepPage) {
            removeAllIds(vc_.pages_[k], id);
        }
    }
}

bool ArrangingController::acceptDrop(Point location) {
    if (isSearchBlocking() || !draggedItem_ || !dragSourcePageIndex_ ||
        (draggedItem_->content().isFolder() && isFolderShown())) {
        return false;
    }
    lastDragLocation_ = location;
    if (isCreationOverlayVisible()) {
        const bool hits = dropHitsCreationTarget(location);
        const std::optional<RudidiveItem> target = pendingFolderCreationTarget_;
        const RudidiveItem dragged = *draggedItem_;
        pageScrollTimer_.cancel();
        resetFolderHover(HoverReset::unspecified);
        cancelFolderCreationAnimation();
        suppressFolderOpenAfterCreation_ = true;
        if (hits && target) {
            createFolderAtDrop(*target, dragged);
        } else {
            restoreCancelledDrag();
        }
        resetDragState();
        return true;
    }
    cancelFolderCreationAnimation();
    suppressFolderOpenAfterCreation_ = true;
    pageScrollTimer_.cancel();
    resetFolderHover(HoverReset::unspecified);
    setDragFlags(false, isDragSessionActive_);

    const int u = vc_.currentPageIndex_;
    const int s = *dragSourcePageIndex_;
    const QString id = draggedItem_->id();
    auto& items = vc_.filteredItems_;
    if (s != u) {
        if (s >= 0 && s < static_cast<int>(vc_.pages_.size())) {
            removeFirstId(vc_.pages_[static_cast<std::size_t>(s)], id);
        }
        removeAllIds(items, id);
        const auto placeholder = std::find_if(items.begin(), items.end(), isPlaceholder);
        if (placeholder != items.end()) {
            *placeholder = *draggedItem_;
        } else {
            const int at = dropIndex(location);
            items.insert(items.begin() + std::min(at, static_cast<int>(items.size())), *draggedItem_);
        }
    }
    items = withoutPlaceholders(items);
    if (!indexOfId(items, id)) {
        // A layout change during the drag took it off this page: it goes where it was dropped.
        const int at = dropIndex(location);
        items.insert(items.begin() + std::clamp(at, 0, static_cast<int>(items.size())), *draggedItem_);
    }
    if (u >= 0 && u < static_cast<int>(vc_.pages_.size())) {
        vc_.pages_[static_cast<std::size_t>(u)] = items;
        removeDraggedItemElsewhere(u);
    }
    vc_.searchIndex_.reset();

    if (isFolderShown()) {
        vc_.pages_ = vc_.folderPagesFor(flatten(vc_.pages_));
        vc_.currentPageIndex_ = paging::clampPageIndex(vc_.currentPageIndex_, vc_.pages_.size());
        vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
        vc_.updatePageControl();
        commitFolder(*vc_.activeFolder_, vc_.pages_);
        dragFromMainView_ = false;
    } else {
        commitPages();
        if (s < 0) {
            vc_.reloadPages(u, false);
        }
    }
    draggedIndex_.reset();
    draggedItem_.reset();
    dragSourcePageIndex_.reset();
    hasPlaceholder_ = false;
    dragFromMainView_ = false;
    currentHoverIndex_ = -1;
    reorderDelayTimer_.cancel();
    reloadShownGrid();
    return true;
}

void ArrangingController::draggingSessionEnded(std::optional<Point> location, bool operationMove) {
    setDragFlags(false, false);
    if (isCreationOverlayVisible()) {
        const bool hits = location && dropHitsCreationTarget(*location);
        const std::optional<RudidiveItem> target = pendingFolderCreationTarget_;
        resetFolderHover(HoverReset::unspecified);
        cancelFolderCreationAnimation();
        suppressFolderOpenAfterCreation_ = true;
        if (hits && target && draggedItem_) {
            createFolderAtDrop(*target, *draggedItem_);
        } else {
            restoreCancelledDrag();
        }
    } else {
        resetFolderHover(HoverReset::unspecified);
        cancelFolderCreationAnimation();
        if (operationMove) {
            reloadAfterDrop_.schedule(scheduler_.main(), kReloadAfterDrop, lifetime_.guard([this] {
                vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
                reloadShownGrid();
            }));
        } else {
            restoreCancelledDrag();
        }
    }
    resetDragState();
    dragView_.showDragImage(std::nullopt);
    dragView_.showHiddenCell(std::nullopt);
}

}  // namespace tb
