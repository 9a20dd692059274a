/*
 * Runs drag-and-drop rearranging on the launcher's grid and inside an open folder, keeping the
 * carried ItemDrag in state_. pasteboardWriterForItem starts carrying an item,
 * draggingSessionWillBegin resets the per-session timers and flags, and validateDrop and
 * revalidateDrop run updateDrop on each drag update. updateDrop may schedule an edge page scroll
 * and a delayed reorder. On the source page the dragged item itself moves; on another page a
 * placeholder marks the gap and is replaced by the item on drop. acceptDrop writes the final order
 * into the pages and commits it, and draggingSessionEnded clears the drag state.
 */
#include "arranging/ArrangingController.h"

#include "arranging/InsertionIndex.h"
#include "base/Ids.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherAnimations.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/Paging.h"
#include "model/LayoutTree.h"

#include <algorithm>

namespace tb {

namespace {

// Cells make room with the short move animation on pages small enough to animate smoothly.
std::optional<Animation> itemMotionFor(int itemCount) {
    // Pages with more items than kAnimatedItemLimit get no motion (nullopt), so cells jump into
    // place.
    if (itemCount > ArrangingController::kAnimatedItemLimit) {
        return std::nullopt;
    }
    return LauncherAnimations::kItemMove;
}

// The items with the one of id `id` taken out and put back at `target` (clamped to the page).
RudidiveItem::List withItemMovedTo(RudidiveItem::List items, const QString& id, int target) {
    // An id that is not found leaves the items unchanged. Example: [A,B,C,D] with B to 3 erases to
    // [A,C,D] and clamps 3 to 0..3, giving [A,C,D,B]. The target counts positions after the item
    // is taken out.
    const auto found = layout::indexOfId(items, id);
    if (!found) {
        return items;
    }
    const auto from = items.begin() + *found;
    RudidiveItem moved = std::move(*from);
    items.erase(from);
    const int to = std::clamp(target, 0, static_cast<int>(items.size()));
    items.insert(items.begin() + to, std::move(moved));
    return items;
}

}  // namespace

using namespace arranging;
using namespace layout;

ArrangingController::ArrangingController(LauncherViewController& launcher, LauncherState& state,
                                         LauncherLayoutStore& store, Workspace& workspace, LauncherView& view,
                                         ItemDragView& dragView, FolderPanelView& panelView, Scheduler& scheduler)
    : vc_(launcher),
      state_(state),
      store_(store),
      workspace_(workspace),
      view_(view),
      dragView_(dragView),
      panelView_(panelView),
      scheduler_(scheduler) {
    // Registers itself through setArranging and unregisters in the destructor, so the pointer
    // handed over lasts only as long as this controller.
    vc_.setArranging(this);
}

ArrangingController::~ArrangingController() {
    vc_.setArranging(nullptr);
}

// --- small queries -----------------------------------------------------------------------------

bool ArrangingController::isFolderShown() const {
    return state_.isShowingFolder();
}

bool ArrangingController::isSearchBlocking() const {
    // A shown search blocks dragging only on the main grid; inside an open folder it never blocks.
    return !isFolderShown() && state_.isSearchShown();
}

bool ArrangingController::isDragOnSourcePage() const {
    return drag() && drag()->isFromPage(state_.pageIndex());
}

double ArrangingController::gridWidth() const {
    return vc_.shownGridFrame().size.width;
}

double ArrangingController::nowSeconds() const {
    return toSeconds(scheduler_.clock().mediaTime());
}

std::optional<int> ArrangingController::itemUnder(Point location) const {
    const FlowLayoutGeometry geometry(vc_.flowLayout(), gridWidth());
    return geometry.itemAt(location, static_cast<int>(shownItems().size()));
}

Rect ArrangingController::frameOfItem(int index) const {
    return FlowLayoutGeometry(vc_.flowLayout(), gridWidth()).frameOfItem(index);
}

std::optional<int> ArrangingController::insertionIndex(Point location) const {
    InsertionQuery query;
    query.layout = vc_.flowLayout();
    query.boundsWidth = gridWidth();
    query.point = location;
    query.itemCount = static_cast<int>(shownItems().size());
    query.sameSourcePage = isDragOnSourcePage();
    query.folderGrid = isFolderShown();
    return arranging::insertionIndex(query);
}

void ArrangingController::reloadShownGrid() {
    state_.setSelectedIndex(std::nullopt);
    view_.reloadGrid(shownItems());
    showHiddenSourceCell();
}

void ArrangingController::showHiddenSourceCell() {
    // The dragged item's cell is hidden only while the drag is over its source page. nullopt shows
    // every cell.
    std::optional<int> hidden;
    if (isDragOnSourcePage()) {
        hidden = indexOfId(shownItems(), drag()->item.id());
    }
    dragView_.showHiddenCell(hidden);
}

// --- drag source -------------------------------------------------------------------------------

bool ArrangingController::canDragItems() const {
    return !isSearchBlocking();
}

std::optional<QString> ArrangingController::pasteboardWriterForItem(int index) {
    // Returns the dragged item's id, or nullopt for an index outside the shown items or while
    // search blocks.
    if (isSearchBlocking() || index < 0 || index >= static_cast<int>(shownItems().size())) {
        return std::nullopt;
    }
    if (drag()) {
        // An item still carried is never dropped on the floor: it ends as a cancelled drag
        // first, which may change the shown grid (closing the folder it was carried into).
        const QString pressedId = shownItems()[static_cast<std::size_t>(index)].id();
        // Cancelling may rebuild the shown grid, so the pressed item is found again by id rather
        // than reused by index.
        cancelItemDrag();
        const auto found = indexOfId(shownItems(), pressedId);
        if (!found || isSearchBlocking()) {
            return std::nullopt;
        }
        index = *found;
    }
    vc_.cancelPendingFolderOpen();
    // The start index is the pressed index. The source keeps the page and, inside a folder, the
    // folder's id.
    ItemDrag started{shownItems()[static_cast<std::size_t>(index)], index, {}, std::nullopt, false};
    started.source.page = state_.pageIndex();
    if (isFolderShown()) {
        started.source.folderId = openFolderItem().id();
    }
    setCarried(std::move(started));
    return drag()->item.id();
}

void ArrangingController::setCarried(std::optional<ItemDrag> drag) {
    const bool carrying = drag.has_value();
    state_.setDrag(std::move(drag));
    // Store rescans are held exactly while an item is carried.
    store_.holdRescans(carrying);
}

void ArrangingController::draggingSessionWillBegin() {
    state_.setDragPhase(DragSessionPhase::moving);
    ++dragSession_;
    // The last drop's redisplay would put back the order this drag is about to change.
    reloadAfterDrop_.cancel();
    vc_.gridDragSessionStarted();
    if (drag()) {
        const int start = drag()->startIndex;
        // The hover index starts at the item's start index when that is still within the shown
        // items.
        state_.setDragHoverIndex(start < static_cast<int>(shownItems().size()) ? std::optional<int>(start)
                                                                               : std::nullopt);
    }
    // Resetting to 0 means the first pending reorder of this session is timed against zero.
    lastDragUpdateTime_ = 0;
    vc_.cancelPendingFolderOpen();
    cancelFolderCreationAnimation();
    folderHoverDelaySatisfied_ = false;
    suppressFolderOpenAfterCreation_ = false;
    dragView_.showDragImage(drag() ? std::optional<RudidiveItem>(drag()->item) : std::nullopt);
    showHiddenSourceCell();
}

// --- drag updates ------------------------------------------------------------------------------

bool ArrangingController::validateDrop(Point location) {
    return updateDrop(location, true);
}

bool ArrangingController::revalidateDrop(Point location) {
    return updateDrop(location, false);
}

bool ArrangingController::updateDrop(Point location, bool pointerMoved) {
    // A false result rejects the drop at this location.
    if (isSearchBlocking() || !state_.isItemDragMoving() || !drag()) {
        return false;
    }
    const auto under = itemUnder(location);
    // A dragged folder is refused inside an open folder and over another folder.
    if (drag()->item.content().isFolder()) {
        if (isFolderShown()) {
            return false;  // folders do not nest
        }
        if (under && shownItems()[static_cast<std::size_t>(*under)].content().isFolder()) {
            return false;
        }
    }
    if (isFolderShown()) {
        folderExitTimer_.cancel();  // the pointer is over the folder grid again
    }
    // Only a real pointer move checks the edges, so a revalidation with the pointer at rest never
    // starts a page scroll.
    if (pointerMoved) {
        checkEdge(location.x);
    }
    // Where the item would move; none while the pointer rests on another item (the folder zone).
    std::optional<int> target = insertionIndex(location);
    // On the main grid with an attached drag, resting on another real item always clears the
    // target, leaving the folder-hover logic to act. Inside a folder or with a detached drag, only
    // the item's centre clears it, so its edges still reorder.
    if (under) {
        const RudidiveItem& item = shownItems()[static_cast<std::size_t>(*under)];
        if (!isPlaceholder(item) && item.id() != drag()->item.id()) {
            if (isFolderShown() || drag()->isDetached()) {
                if (isInItemCentre(frameOfItem(*under), location)) {
                    target.reset();
                }
            } else {
                target.reset();
            }
        }
    }
    if (isFolderShown()) {
        resetFolderHover(HoverReset::unspecified);
    } else {
        updateFolderHover(target, location);
    }
    scheduleReorder(target);
    return true;
}

void ArrangingController::checkEdge(double x) {
    const double width = gridWidth();
    const int current = state_.pageIndex();
    // The left edge scrolls only when there is an earlier page. The right edge allows a new page
    // when already on the last page, for example on index 2 of 3 pages.
    if (x < kEdgeScrollThreshold && current > 0) {
        schedulePageScroll(-1, false);
    } else if (x > width - kEdgeScrollThreshold) {
        schedulePageScroll(+1, current >= static_cast<int>(state_.pages().size()) - 1);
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
    // Example: 3 pages, on index 2, direction +1 gives target 3, which is at least the count. A
    // new page is appended at index 3 only if no page transition is settling.
    const int target = state_.pageIndex() + direction;
    const int count = static_cast<int>(state_.pages().size());
    if (allowNewPage && target >= count) {
        if (!vc_.isPageTransitionSettling()) {
            removePlaceholdersForPageChange();
            // The new page lives only here until the drop; cleaning the pages drops it if empty.
            Pages pages = state_.pages();
            pages.emplace_back();
            state_.setPages(std::move(pages));
            state_.setDragHoverIndex(std::nullopt);
            vc_.startPageTransition(count, direction, LauncherAnimations::kNewPageTransitionDuration);
        }
    } else if (target >= 0 && target < count) {
        state_.setDragHoverIndex(std::nullopt);
        if (target != state_.displayedPageIndex()) {
            vc_.startPageTransition(target, direction, LauncherAnimations::kPageTransitionDuration);
        }
    }
    // Cancelling after firing lets the next edge contact schedule a new scroll.
    pageScrollTimer_.cancel();
    showHiddenSourceCell();
}

// No target cancels a pending reorder. A target equal to the current hover index does nothing. The
// delay is kReorderDelay on the main grid, and inside a folder it depends on whether the drag is
// on its source page.
void ArrangingController::scheduleReorder(std::optional<int> target) {
    if (!drag()) {
        return;
    }
    if (!target) {
        reorderDelayTimer_.cancel();
        return;
    }
    const int index = *target;
    if (index == drag()->hoverIndex) {
        return;
    }
    if (index == pendingReorderIndex_ && reorderDelayTimer_.isPending()) {
        return;  // a pointer resting on the same spot keeps its reorder coming
    }
    pendingReorderIndex_ = index;
    Duration delay = kReorderDelay;
    if (isFolderShown()) {
        delay = isDragOnSourcePage() ? kFolderSourceReorderDelay : kFolderReorderDelay;
    }
    reorderDelayTimer_.schedule(scheduler_.main(), delay, lifetime_.guard([this] { applyPendingReorder(); }));
}

void ArrangingController::applyPendingReorder() {
    if (!drag() || !pendingReorderIndex_) {
        return;
    }
    const double now = nowSeconds();
    // Reorders are throttled: fewer than 60 shown items use kDragUpdateIntervalFast. A reorder
    // that comes too soon is dropped, not postponed.
    const double interval = shownItems().size() < 60 ? kDragUpdateIntervalFast : kDragUpdateInterval;
    if (now - lastDragUpdateTime_ < interval) {
        return;  // dropped; the next drag update asks again
    }
    lastDragUpdateTime_ = now;
    if (*pendingReorderIndex_ == drag()->hoverIndex) {
        return;
    }
    if (isDragOnSourcePage()) {
        moveDraggedItemOnPage(*pendingReorderIndex_);
    } else {
        movePlaceholder(*pendingReorderIndex_);
    }
}

void ArrangingController::moveDraggedItemOnPage(int target) {
    RudidiveItem::List items = shownItems();
    const auto found = indexOfId(items, drag()->item.id());
    if (!found) {
        return;
    }
    const int from = *found;
    const int n = static_cast<int>(items.size());
    // The item itself is in the list, so the last valid index is n - 1. With n = 5, a target of 7
    // becomes 4.
    const int to = std::clamp(target, 0, n - 1);
    state_.setDragHoverIndex(to);
    if (from != to) {
        state_.setShownItems(withItemMovedTo(std::move(items), drag()->item.id(), to));
        dragView_.moveGridItem(from, to, itemMotionFor(n));
        showHiddenSourceCell();
    }
}

// Three cases: two or more placeholders collapse to one with a full reload, none inserts one with
// an animated insert, and one is moved. The motion limit counts the placeholder about to be
// inserted.
void ArrangingController::movePlaceholder(int target) {
    RudidiveItem::List items = shownItems();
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
        state_.setDragHoverIndex(to);
        state_.setShownItems(std::move(items));
        view_.reloadGrid(shownItems());
        return;
    }
    const std::optional<Animation> motion = itemMotionFor(static_cast<int>(items.size()) + (found.empty() ? 1 : 0));
    if (found.empty()) {
        const int to = clampTo(target);
        items.insert(items.begin() + to, makePlaceholder());
        state_.setDragHoverIndex(to);
        state_.setShownItems(std::move(items));
        dragView_.insertGridItem(to, motion);
        return;
    }
    const int at = found.front();
    int to = clampTo(target);
    if (at == to) {
        state_.setDragHoverIndex(to);
        return;
    }
    // After the erase, targets past the old slot shift down by one. [A,P,B,C,D,E] with target 4
    // erases to [A,B,C,D,E], and to = 3 gives [A,B,C,P,D,E], which puts P before D as aimed.
    items.erase(items.begin() + at);
    if (at < to) {
        --to;
    }
    to = clampTo(to);
    items.insert(items.begin() + to, makePlaceholder());
    state_.setDragHoverIndex(to);
    state_.setShownItems(std::move(items));
    dragView_.moveGridItem(at, to, motion);
}

void ArrangingController::removePlaceholdersForPageChange() {
    // Acts only during an active drag session that has a placeholder on the shown page.
    if (!state_.isDragSessionActive()) {
        return;
    }
    if (std::none_of(shownItems().begin(), shownItems().end(), isPlaceholder)) {
        return;
    }
    state_.setShownItems(withoutPlaceholders(shownItems()));
    state_.setDragHoverIndex(std::nullopt);
    view_.reloadGrid(shownItems());
}

void ArrangingController::shownPageReloaded() {
    // The shown page came back in the stored order, without a placeholder: the next drag
    // update puts the dragged item (or its placeholder) under the pointer again.
    state_.setDragHoverIndex(std::nullopt);
    showHiddenSourceCell();
}

// --- drop --------------------------------------------------------------------------------------

int ArrangingController::dropIndex(Point location) const {
    const int n = static_cast<int>(shownItems().size());
    // The insertion index is capped at n. Inside a folder over another item, the drop goes before
    // or after it depending on which half of the cell the pointer is in; elsewhere in the folder
    // it goes at the end.
    if (const auto insertion = insertionIndex(location)) {
        return std::min(n, *insertion);
    }
    if (isFolderShown()) {
        if (const auto under = itemUnder(location)) {
            const RudidiveItem& item = shownItems()[static_cast<std::size_t>(*under)];
            if (!isPlaceholder(item) && (!drag() || item.id() != drag()->item.id())) {
                const int after = location.x >= frameOfItem(*under).midX() ? 1 : 0;
                return std::clamp(*under + after, 0, n);
            }
        }
        return n;
    }
    if (!drag()) {
        return 0;
    }
    // A detached drag on the main grid lands at the end; otherwise at the hover index, or 0 if
    // there is none.
    if (drag()->isDetached()) {
        return n;
    }
    return std::clamp(drag()->hoverIndex.value_or(0), 0, n);
}

void ArrangingController::removeDraggedItemElsewhere(int keepPage) {
    // The dragged item stays exactly once: where it was just put on `keepPage`. A layout change
    // that arrived during the drag may have brought another copy in.
    const QString id = drag()->item.id();
    Pages pages = state_.pages();
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (static_cast<int>(k) != keepPage) {
            // Every copy is removed from the other pages, not only the first.
            removeAllIds(pages[k], id);
        }
    }
    state_.setPages(std::move(pages));
}

bool ArrangingController::acceptDrop(Point location) {
    if (isSearchBlocking() || !drag() || (drag()->item.content().isFolder() && isFolderShown())) {
        return false;
    }
    // With the creation overlay visible, the drop either makes a folder or restores the drag, and
    // it counts as accepted either way.
    if (isCreationOverlayVisible()) {
        const bool hits = dropHitsCreationTarget(location);
        const std::optional<RudidiveItem> target = pendingFolderCreationTarget_;
        const RudidiveItem dragged = drag()->item;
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
    state_.stopItemMovement();

    const int u = state_.pageIndex();
    const ItemDrag dropped = *drag();
    const QString id = dropped.item.id();
    // From another page, the first copy is removed from the source page and any copy is removed
    // from the shown items. The item then replaces the placeholder, or is inserted at dropIndex.
    if (!dropped.isFromPage(u)) {
        if (const auto s = dropped.source.page; s && *s >= 0 && *s < static_cast<int>(state_.pages().size())) {
            RudidiveItem::List source = state_.pages()[static_cast<std::size_t>(*s)];
            removeFirstId(source, id);
            state_.setPage(static_cast<std::size_t>(*s), std::move(source));
        }
        RudidiveItem::List items = shownItems();
        removeAllIds(items, id);
        const auto placeholder = std::find_if(items.begin(), items.end(), isPlaceholder);
        if (placeholder != items.end()) {
            *placeholder = dropped.item;
            state_.setShownItems(std::move(items));
        } else {
            // The shown items are stored before dropIndex runs, because dropIndex reads their
            // count.
            state_.setShownItems(items);
            const int at = dropIndex(location);
            items.insert(items.begin() + std::min(at, static_cast<int>(items.size())), dropped.item);
            state_.setShownItems(std::move(items));
        }
    } else if (!dropped.hoverIndex) {
        // The page came back in its stored order after the item was last put in place (a layout
        // change under the drag) and no drag update has placed it again yet: it lands in the gap
        // under the pointer, where that update would have put it, not back where it started.
        if (const auto target = insertionIndex(location)) {
            state_.setShownItems(withItemMovedTo(shownItems(), id, *target));
        }
    }
    // Placeholders go before the presence check, so a leftover placeholder never stays on the
    // page.
    state_.setShownItems(withoutPlaceholders(shownItems()));
    if (!indexOfId(shownItems(), id)) {
        // A layout change during the drag took it off this page: it goes where it was dropped.
        const int at = dropIndex(location);
        RudidiveItem::List items = shownItems();
        items.insert(items.begin() + std::clamp(at, 0, static_cast<int>(items.size())), dropped.item);
        state_.setShownItems(std::move(items));
    }
    // The shown items become the stored current page when its index is valid, and duplicates
    // elsewhere are then removed.
    if (u >= 0 && u < static_cast<int>(state_.pages().size())) {
        state_.setPage(static_cast<std::size_t>(u), shownItems());
        removeDraggedItemElsewhere(u);
    }

    if (isFolderShown()) {
        // Inside a folder the pages are rebuilt from all items in order, and the page index is
        // clamped to the new page count before the folder is committed.
        state_.setPages(vc_.folderPagesFor(flatten(state_.pages())));
        state_.setPageIndex(paging::clampPageIndex(state_.pageIndex(), state_.pages().size()));
        state_.showDisplayedPage();
        vc_.updatePageControl();
        const RudidiveItem folder = openFolderItem();
        commitFolder(folder, state_.pages());
    } else {
        commitPages();
        if (dropped.isDetached()) {
            vc_.reloadPages(u, false);
        }
    }
    // Clearing the carried drag also releases the held store rescans.
    setCarried(std::nullopt);
    reorderDelayTimer_.cancel();
    reloadShownGrid();
    return true;
}

void ArrangingController::draggingSessionEnded(std::optional<Point> location, bool operationMove) {
    // The phase is cleared first, so the updateDrop calls that follow reject.
    state_.setDragPhase(DragSessionPhase::none);
    if (isCreationOverlayVisible()) {
        const bool hits = location && dropHitsCreationTarget(*location);
        const std::optional<RudidiveItem> target = pendingFolderCreationTarget_;
        resetFolderHover(HoverReset::unspecified);
        cancelFolderCreationAnimation();
        suppressFolderOpenAfterCreation_ = true;
        if (hits && target && drag()) {
            const RudidiveItem dragged = drag()->item;
            createFolderAtDrop(*target, dragged);
        } else {
            restoreCancelledDrag();
        }
    } else {
        resetFolderHover(HoverReset::unspecified);
        cancelFolderCreationAnimation();
        if (operationMove) {
            // The redisplay after a move is delayed by kReloadAfterDrop, and a new session cancels
            // it in draggingSessionWillBegin. An operation other than a move restores the
            // cancelled drag.
            reloadAfterDrop_.schedule(scheduler_.main(), kReloadAfterDrop, lifetime_.guard([this] {
                state_.showDisplayedPage();
                reloadShownGrid();
            }));
        } else {
            restoreCancelledDrag();
        }
    }
    resetDragState();
    // The drag image and the hidden cell are cleared in every case.
    dragView_.showDragImage(std::nullopt);
    dragView_.showHiddenCell(std::nullopt);
}

}  // namespace tb
