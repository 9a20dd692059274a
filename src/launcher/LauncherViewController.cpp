/*
 * Connects LauncherState, the layout store, the settings and the view. It cuts the stored root
 * pages into grid pages, runs the search, picks the displayed page, and hands items, layout and
 * page dots to the view. Page motion goes through transitions_, and folders and drags go through
 * arranging_ when it is set. viewDidLoad subscribes to the grid settings and the store's signals;
 * viewDidAppear starts the rescan timer and the swipe source, and viewWillDisappear stops them.
 * The state changes first and the view is told after, while handedGrid_, appliedLayout_ and
 * lastCut_ let repeated requests skip work already done.
 */
#include "launcher/LauncherViewController.h"

#include "config/ConfigurationManager.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/LauncherView.h"
#include "launcher/PageIndicatorGeometry.h"
#include "launcher/PageSwipeSource.h"
#include "launcher/Paging.h"
#include "launcher/SearchMatcher.h"
#include "model/LayoutTree.h"
#include "platform/Workspace.h"

namespace tb {
using namespace layout;

LauncherViewController::LauncherViewController(LauncherState& state, LauncherLayoutStore& store,
                                               ConfigurationManager& settings, Scheduler& scheduler,
                                               Workspace& workspace, PageSwipeSource& swipeSource, LauncherView& view,
                                               AppHooks hooks, ItemActions& actions, ItemActions::Print print)
    : state_(state),
      store_(store),
      settings_(settings),
      scheduler_(scheduler),
      workspace_(workspace),
      swipeSource_(swipeSource),
      view_(view),
      hooks_(std::move(hooks)),
      print_(std::move(print)),
      actions_(actions),
      transitions_(*this, view, scheduler.main()),
      gridPresses_(*this, scheduler.main()),
      backgroundPresses_(*this) {}

LauncherViewController::~LauncherViewController() {
    // Stops the swipe source that viewDidAppear may have started.
    swipeSource_.stop();
}

// --- lifecycle -------------------------------------------------------------------------------

void LauncherViewController::viewDidLoad() {
    if (isLoaded_) {
        // The window loads a session that may be loaded already; observing the settings and the
        // layout a second time would rebuild the pages twice on every change.
        return;
    }
    isLoaded_ = true;
    if (isLaidOut_) {
        // Already sized: cut, search and reload in one go, keeping the current root page.
        reloadPages(0, true);
    } else {
        // Without a size the grid is not drawn: the first layout pass draws it at its size, and
        // anything drawn now would be drawn again right then.
        cutRootPages(0, true);
        showSearchFor(state_.searchText());
        state_.showDisplayedPage();
        state_.setSelectedIndex(std::nullopt);
        updatePageControl();
    }
    // Settings deliver the current value on subscribing; only later changes relayout.
    isSubscribingToGrid_ = true;
    // The row and column settings share this handler; any change after subscribing clears the
    // folder grid cache and rebuilds pages and layout.
    const auto onGridChange = lifetime_.guard([this](double) {
        if (!isSubscribingToGrid_) {
            // The folder grid follows the configured grid too: an open folder is recut for it.
            cachedFolderGridSize_.reset();
            relayoutAndReload();
        }
    });
    subscriptions_.push_back(settings_.rows.subscribe(onGridChange));
    subscriptions_.push_back(settings_.columns.subscribe(onGridChange));
    isSubscribingToGrid_ = false;
    if (isLaidOut_) {
        applyGridLayout();
    } else {
        // Only computed here, neither handed to the view nor recorded in appliedLayout_, so the
        // first applyGridLayout after the first layout pass still sends it.
        flowLayout_ = grid::applyGridLayout(grid::GridKind::main, shownGridSize(), configuredGrid());
    }
    // Store changes reach the controller through handleRootPagesDidChange, which debounces them.
    subscriptions_.push_back(store_.rootPagesChanged.connect(lifetime_.guard([this] { handleRootPagesDidChange(); })));
    subscriptions_.push_back(store_.layoutReset.connect(lifetime_.guard([this] { handleLayoutReset(); })));
}

void LauncherViewController::viewWillAppear() {
    // Cleared so the next viewDidLayout compares against an empty size rather than the size from
    // the last appearance.
    lastViewSize_ = {};
    // Each appearance asks for an application rescan once the debounce has passed.
    pageRefresh_.schedule(scheduler_.main(), kPageRefreshDebounce,
                          lifetime_.guard([this] { store_.scheduleAppRescan(); }));
}

void LauncherViewController::viewDidAppear() {
    isAppeared_ = true;
    focusSearchField();
    // The timer is made once and restarted on later appearances; each tick goes through the same
    // debounce as an appearance.
    if (!pageRefreshTimer_) {
        pageRefreshTimer_ =
            std::make_unique<RepeatingTimer>(scheduler_.main(), kPageRefreshInterval, lifetime_.guard([this] {
                pageRefresh_.schedule(scheduler_.main(), kPageRefreshDebounce,
                                      lifetime_.guard([this] { store_.scheduleAppRescan(); }));
            }));
    }
    if (!pageRefreshTimer_->isRunning()) {
        pageRefreshTimer_->start();
    }
    const bool started =
        swipeSource_.start(lifetime_.guard([this](const SwipeSample& sample) { transitions_.handleSwipe(sample); }));
    transitions_.setSwipeDetectorRunning(started);
}

void LauncherViewController::viewDidLayout(Size rootSize) {
    rootSize_ = rootSize;
    isLaidOut_ = true;
    const Size size = rootSize;
    // A size change that needsFullRelayout accepts recuts and reloads; otherwise only the flow
    // layout is reapplied, and applyGridLayout skips the view when nothing changed.
    if (grid::needsFullRelayout(lastViewSize_, size)) {
        lastViewSize_ = size;
        relayoutAndReload();
    } else {
        applyGridLayout();
    }
    // Runs on every layout pass; focusSearchField returns at once when the field already responds
    // or a folder is shown.
    focusSearchField();
}

void LauncherViewController::relayout(Size rootSize) {
    // Taken before the relayout, whose reload drops the selection, and restored by id afterwards.
    const auto selectedId = state_.selectedItemId();
    rootSize_ = rootSize;
    isLaidOut_ = true;
    relayoutAndReload();
    if (selectedId) {
        reloadGridKeepingSelection(selectedId);
    }
    updatePageControl();
    // Recorded so the next viewDidLayout compares against this size.
    lastViewSize_ = rootSize;
}

void LauncherViewController::viewWillDisappear() {
    isAppeared_ = false;
    // Leaving the screen ends edit mode, since modifier changes are ignored while the launcher is
    // hidden.
    if (state_.isEditMode()) {
        state_.setEditMode(false);
        stopWiggle();
    }
    if (pageRefreshTimer_) {
        pageRefreshTimer_->stop();
    }
    pageRefresh_.cancel();
    // Read before the stop, so swipeDetectorStopped is reported only for a source that was
    // running.
    const bool wasRunning = transitions_.isSwipeDetectorRunning();
    swipeSource_.stop();
    if (wasRunning) {
        transitions_.swipeDetectorStopped();
    }
}

// --- derived queries -------------------------------------------------------------------------

int LauncherViewController::displayedPageCount() const {
    return static_cast<int>(displayedPages().size());
}

std::optional<RudidiveItem> LauncherViewController::activeFolder() const {
    if (const auto& open = state_.openFolder()) {
        return open->folder;
    }
    return std::nullopt;
}

LauncherRootLayout LauncherViewController::rootLayout() const {
    return LauncherRootLayout::forSize(rootSize_, displayedPageCount());
}

Rect LauncherViewController::shownGridFrame() const {
    const LauncherRootLayout layout = rootLayout();
    return isShowingFolder() ? layout.folderGrid : layout.mainGrid;
}

Size LauncherViewController::shownGridSize() const {
    return shownGridFrame().size;
}

double LauncherViewController::shownGridWidth() const {
    return shownGridSize().width;
}

double LauncherViewController::pageGestureThreshold() const {
    return settings_.pageGestureThreshold.get();
}

grid::GridSize LauncherViewController::configuredGrid() const {
    return grid::configuredGrid(settings_.columns.get(), settings_.rows.get());
}

int LauncherViewController::itemsPerRow() const {
    if (isShowingFolder()) {
        return grid::folderGridFor(shownGridSize(), configuredGrid()).columns;
    }
    return configuredGrid().columns;
}

// --- pages and layout ------------------------------------------------------------------------

void LauncherViewController::reloadPages(int targetPage, bool keepCurrent) {
    if (isShowingFolder()) {
        // An open folder covers the main grid; it is recut through refreshOpenFolder or
        // relayoutAndReload instead.
        return;
    }
    cutRootPages(targetPage, keepCurrent);
    applySearch(state_.searchText());
}

void LauncherViewController::cutRootPages(int targetPage, bool keepCurrent) {
    const grid::GridSize grid = configuredGrid();
    const int capacity = grid.columns * grid.rows;
    const RudidiveItem::List& roots = store_.rootPages();
    // Items share their data with the layout's, so this compares the root list, not the tree.
    if (lastCut_ && lastCut_->capacity == capacity && lastCut_->pagesRevision == state_.rootPagesRevision() &&
        lastCut_->roots == roots) {
        // Cutting again would give the pages the state holds; their search index stays too.
        const int current = keepCurrent ? state_.rootPageIndex() : targetPage;
        // Even without a new cut, the requested page is applied, clamped to the pages held.
        state_.setPageIndex(paging::clampPageIndex(current, state_.rootPages().size()));
        return;
    }
    Pages rootPages;
    rootPages.reserve(roots.size());
    for (const RudidiveItem& root : roots) {
        // Only page nodes with items become pages; empty pages and any other root node are
        // skipped.
        if (root.content().isPage() && !root.children().empty()) {
            rootPages.push_back(root.children());
        }
    }
    // Pages holding more items than one grid page fits (columns×rows, 35 for a 7×5 grid) go
    // through splitOverflowingPages before the page index is clamped.
    Pages pages = paging::splitOverflowingPages(std::move(rootPages), capacity);
    const int page = paging::clampPageIndex(keepCurrent ? state_.rootPageIndex() : targetPage, pages.size());
    state_.setRootPages(std::move(pages), page);
    // Recorded after setRootPages raised the revision, so the cache matches until the root list,
    // the capacity or the state's pages change.
    lastCut_ = RootCut{roots, capacity, state_.rootPagesRevision()};
}

LauncherViewController::Pages LauncherViewController::folderPagesFor(const RudidiveItem::List& items) {
    const Size bounds = rootLayout().folderGrid.size;
    const grid::GridSize configured = configuredGrid();
    // Before layout the folder grid has no size, so the configured grid is used and nothing is
    // cached.
    if (bounds.width <= 0 || bounds.height <= 0) {
        return paging::chunkIntoPages(items, configured.columns, configured.rows);
    }
    // The folder grid is derived again only when the bounds change or a settings change has
    // cleared the cache.
    if (!cachedFolderGridSize_ || lastCollectionViewSize_ != bounds) {
        cachedFolderGridSize_ = grid::folderGridFor(bounds, configured);
        lastCollectionViewSize_ = bounds;
    }
    return paging::chunkIntoPages(items, cachedFolderGridSize_->columns, cachedFolderGridSize_->rows);
}

void LauncherViewController::relayoutAndReload() {
    if (!isShowingFolder()) {
        // Pages, search, layout, then the grid once: a grid drawn before the layout would be
        // drawn again right after it.
        const auto selectedId = state_.selectedItemId();
        cutRootPages(state_.rootPageIndex(), false);
        const bool showsResults = showSearchFor(state_.searchText());
        applyGridLayout();
        reloadGridKeepingSelection(selectedId);
        updatePageControl();
        if (showsResults && !state_.shownItems().empty()) {
            selectLater([] { return std::optional<int>(0); });
        }
        return;
    }
    // The folder's items are flattened and cut again for the current folder grid. The page index
    // is clamped afterwards, against the new page count.
    state_.setPages(folderPagesFor(flatten(state_.pages())));
    state_.showDisplayedPage();
    state_.setPageIndex(paging::clampPageIndex(state_.pageIndex(), state_.pages().size()));
    updatePageControl();
    if (arranging_) {
        // The rearranging logic learns of the recut before the layout and reload that follow.
        arranging_->openFolderRecut();
    }
    applyGridLayout();
    reloadShownGrid();
}

void LauncherViewController::applyGridLayout() {
    const grid::GridKind kind = isShowingFolder() ? grid::GridKind::folder : grid::GridKind::main;
    flowLayout_ = grid::applyGridLayout(kind, shownGridSize(), configuredGrid());
    // appliedLayout_ holds the kind and parameters last sent to the view.
    if (appliedLayout_ && appliedLayout_->first == kind && appliedLayout_->second == flowLayout_) {
        return;  // the view lays its cells out like this already
    }
    appliedLayout_.emplace(kind, flowLayout_);
    view_.applyFlowLayout(kind, flowLayout_);
}

void LauncherViewController::updatePageControl() {
    view_.showPageControl(displayedPageCount(), displayedPageIndex());
}

LauncherViewController::ShownGrid LauncherViewController::shownGrid() const {
    return {isShowingFolder(), isSearching(), displayedPageIndex()};
}

bool LauncherViewController::viewHolds(const ShownGrid& grid, const RudidiveItem::List& items) const {
    // During a drag the view also draws the drag's own state (a hidden cell, a bubble, moving
    // cells), which a reload clears: it always reloads then.
    return handedGrid_ && handedGrid_->grid == grid && handedGrid_->itemsRevision == state_.shownItemsRevision() &&
           !state_.drag() && !state_.isDragSessionActive() && items == state_.shownItems();
}

void LauncherViewController::reloadShownGrid() {
    const ShownGrid grid = shownGrid();
    RudidiveItem::List items = state_.itemsOfDisplayedPage();
    // The view's items are kept only if the same grid, page and search mode were handed, nothing
    // has changed the shown items since, and no drag runs.
    if (viewHolds(grid, items)) {
        // Nothing to draw again; the selection goes as with a reload.
        if (state_.selectedIndex()) {
            state_.setSelectedIndex(std::nullopt);
            view_.showSelection(std::nullopt);
        }
    } else {
        // setShownItems raises the revision only for different items; handedGrid_ records the
        // revision as it stands afterwards.
        state_.setShownItems(std::move(items));
        state_.setSelectedIndex(std::nullopt);
        view_.reloadGrid(state_.shownItems());
        handedGrid_ = HandedGrid{grid, state_.shownItemsRevision()};
    }
    if (arranging_) {
        // Told on both paths, whether or not the view reloaded.
        arranging_->shownPageReloaded();
    }
}

void LauncherViewController::selectLater(std::function<std::optional<int>()> choose) {
    // Deferred to a later turn of the main queue so the current reload completes first; choose
    // runs then, against the items shown at that moment.
    scheduler_.main().async(lifetime_.guard([this, choose = std::move(choose)] {
        if (const auto index = choose()) {
            selectItem(*index);
        }
    }));
}

void LauncherViewController::reloadGridKeepingSelection(const std::optional<QString>& selectedId) {
    reloadShownGrid();
    if (!selectedId) {
        return;
    }
    // Looked up by id at that point, so the item keeps its selection at its new index, and nothing
    // is selected if it left the page.
    selectLater([this, id = *selectedId] { return indexOfId(state_.shownItems(), id); });
}

// --- search ----------------------------------------------------------------------------------

void LauncherViewController::scheduleSearch(const QString& text) {
    pendingSearchText_ = text;
    // Each call schedules applySearch on searchDebounce_ with this call's text.
    searchDebounce_.schedule(scheduler_.main(), kSearchDebounce, lifetime_.guard([this, text] { applySearch(text); }));
    // While the search waits, the view can make the first page of results ready.
    if (!isShowingFolder() && !SearchMatcher(text).isEmpty()) {
        const grid::GridSize grid = configuredGrid();
        // The full result list is computed now and trimmed to one page, for example 35 items for 7
        // columns and 5 rows.
        RudidiveItem::List firstPage = state_.searchIndex().search(text);
        const auto pageSize = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
        if (firstPage.size() > pageSize) {
            firstPage.erase(firstPage.begin() + static_cast<std::ptrdiff_t>(pageSize), firstPage.end());
        }
        view_.prepareItems(firstPage);
    }
}

void LauncherViewController::applySearch(const QString& text) {
    const auto selectedId = state_.selectedItemId();
    // isSearching is false while a folder is open, so the text only reloads the folder page.
    if (isShowingFolder()) {
        reloadGridKeepingSelection(selectedId);
        updatePageControl();
        return;
    }
    // True when results are shown; the first result is then selected after the reload.
    const bool showsResults = showSearchFor(text);
    reloadGridKeepingSelection(selectedId);
    updatePageControl();
    if (showsResults && !state_.shownItems().empty()) {
        selectLater([] { return std::optional<int>(0); });
    }
}

bool LauncherViewController::showSearchFor(const QString& text) {
    // Blank or empty text ends the search and restores the page remembered before it.
    if (SearchMatcher(text).isEmpty()) {
        state_.endSearch();
        return false;
    }
    const grid::GridSize grid = configuredGrid();
    // Results are cut with the configured grid, the same page size the main grid uses.
    state_.showSearchResults(paging::chunkIntoPages(state_.searchIndex().search(text), grid.columns, grid.rows));
    return true;
}

void LauncherViewController::searchFieldTextChanged(const QString& text) {
    // Receiving the same text again leaves a running drag alone.
    if (text != state_.searchText()) {
        endItemDragBeforeSearch();
    }
    state_.setSearchText(text);
    scheduleSearch(text);
}

void LauncherViewController::endItemDragBeforeSearch() {
    // A drag and a search never run at once: the drag's restore would otherwise store the
    // results as a page. The drag ends as if released outside, before the text changes.
    if (arranging_ && state_.drag()) {
        arranging_->cancelItemDrag();
    }
}

// --- page changes ----------------------------------------------------------------------------

void LauncherViewController::showPageForTransition(int target) {
    if (arranging_) {
        // Drag placeholders are taken off before the displayed page changes.
        arranging_->removePlaceholdersForPageChange();
    }
    state_.setDisplayedPageIndex(target);
    reloadShownGrid();
    updatePageControl();
}

bool LauncherViewController::goToPage(int index) {
    return transitions_.goToPage(index);
}

void LauncherViewController::pageTransitionDidComplete(int transitionId) {
    transitions_.transitionDidComplete(transitionId);
}

bool LauncherViewController::scrollWheel(const ScrollEvent& event) {
    return transitions_.handleScroll(event);
}

void LauncherViewController::pageControlMouseDown(Point location) {
    const Rect frame = rootLayout().pageControl;
    // The pointer is taken relative to the dots' frame; dotAt gives the dot under it, or none.
    const auto dot = PageIndicatorGeometry::dotAt(location - frame.origin, displayedPageCount(), frame.size);
    if (displayedPageCount() >= 2 && dot) {
        // The dot is shown as chosen at once; pageControlChanged resets it if no page change
        // starts.
        view_.showPageControl(displayedPageCount(), *dot);
        pageControlChanged(*dot);
    }
}

void LauncherViewController::pageControlChanged(int page) {
    // When goToPage returns false, the dots go back to the displayed page.
    if (!goToPage(page)) {
        updatePageControl();
    }
}

void LauncherViewController::nextPageCommand() {
    // Page commands do nothing while searching.
    if (!isSearching()) {
        goToPage(displayedPageIndex() + 1);
    }
}

void LauncherViewController::previousPageCommand() {
    if (!isSearching()) {
        goToPage(displayedPageIndex() - 1);
    }
}

void LauncherViewController::startPageTransition(int target, int direction, Duration duration) {
    transitions_.startTransition(target, direction, 0, duration);
}

// --- selection, activation, escape -----------------------------------------------------------

void LauncherViewController::selectItem(int index) {
    if (index < 0 || index >= static_cast<int>(state_.shownItems().size())) {
        return;
    }
    state_.setSelectedIndex(index);
    view_.showSelection(index);
}

void LauncherViewController::activateItem(int index, bool immediate) {
    // No activation while a drag session runs, including its ending phase.
    if (state_.isDragSessionActive() || index < 0 || index >= static_cast<int>(state_.shownItems().size())) {
        return;
    }
    // Any folder opening still waiting from an earlier tap is cancelled first.
    pendingFolderOpen_.cancel();
    const RudidiveItem item = state_.shownItems()[static_cast<std::size_t>(index)];
    if (item.content().isFolder()) {
        if (immediate) {
            openFolder(item);
        } else {
            // A tap opens the folder after kFolderTapOpenDelay; another activation before then
            // cancels it.
            pendingFolderOpen_.schedule(scheduler_.main(), kFolderTapOpenDelay,
                                        lifetime_.guard([this, item] { openFolder(item); }));
        }
    } else if (item.content().isApp()) {
        actions_.launchApplication(item.content().appInfo());
    }
}

void LauncherViewController::handleEscape() {
    // Escape undoes the innermost state first: an open folder, then search text, and only then
    // hides the launcher.
    if (isShowingFolder()) {
        closeFolder();
    } else if (!SearchMatcher::isBlank(state_.searchText())) {
        state_.setSearchText(QString());
        view_.showSearchText(state_.searchText());
        // The cleared text goes through the same debounce as typing.
        scheduleSearch(state_.searchText());
        setFirstResponder(Responder::searchField);
    } else {
        hideLauncher();
    }
}

void LauncherViewController::setFirstResponder(Responder responder) {
    state_.setResponder(responder);
    view_.showSearchFieldFocused(responder == Responder::searchField);
}

void LauncherViewController::focusSearchField() {
    if (isShowingFolder() || state_.responder() == Responder::searchField) {
        return;
    }
    setFirstResponder(Responder::searchField);
}

void LauncherViewController::focusGrid() {
    setFirstResponder(Responder::grid);
}

void LauncherViewController::hideLauncher() {
    if (hooks_.hideLauncher) {
        hooks_.hideLauncher();
    }
}

void LauncherViewController::hideLauncherThen(std::function<void()> action) {
    actions_.hideLauncherThen(std::move(action));
}

void LauncherViewController::emptyAreaClicked() {
    if (!isShowingFolder()) {
        hideLauncher();
    }
}

// --- edit mode and saving --------------------------------------------------------------------

void LauncherViewController::modifierFlagsChanged(bool optionHeld) {
    if (!isAppeared_) {
        return;  // the modifier monitor lives only while the launcher is on screen
    }
    if (optionHeld) {
        // startWiggle returns at once when edit mode is already on, so a repeated flag does not
        // tell the view again.
        startWiggle();
    } else if (state_.isEditMode()) {
        state_.setEditMode(false);
        stopWiggle();
    }
}

void LauncherViewController::startWiggle() {
    if (state_.isEditMode()) {
        return;
    }
    state_.setEditMode(true);
    view_.showEditMode(true);
}

void LauncherViewController::stopWiggle() {
    // Only the view is told; callers clear edit mode in the state themselves.
    view_.showEditMode(false);
}

void LauncherViewController::scheduleSave() {
    // The store lives for the whole run; the pending save is cancelled with this controller.
    save_.schedule(scheduler_.global(QueuePriority::utility), kSaveDelay, [store = &store_, print = print_] {
        // A failed save is only printed; nothing here retries it.
        if (const auto error = store->save()) {
            print(QStringLiteral("❌ Failed to save data: ") + error->message);
        }
    });
}

// --- layout changes --------------------------------------------------------------------------

void LauncherViewController::handleRootPagesDidChange() {
    // Root changes are debounced; with a folder open, the folder is refreshed instead of the main
    // grid being recut.
    pagesReload_.schedule(scheduler_.main(), kPagesReloadDebounce, lifetime_.guard([this] {
        if (isShowingFolder()) {
            refreshOpenFolder();
        } else {
            reloadPages(state_.rootPageIndex(), false);
        }
    }));
}

void LauncherViewController::handleLayoutReset() {
    const auto selectedId = state_.selectedItemId();
    // A reset goes to the first page instead of keeping the current one; the following reload
    // restores the selection by id.
    reloadPages(0, false);
    reloadGridKeepingSelection(selectedId);
}

// --- folders: opening and closing them belongs to the rearranging logic ---------------------------

void LauncherViewController::openFolder(const RudidiveItem& folder) {
    // Without a rearranging logic set, opening, closing and refreshing folders do nothing.
    if (arranging_) {
        arranging_->openFolder(folder);
    }
}

void LauncherViewController::closeFolder() {
    if (arranging_) {
        arranging_->closeFolder();
    }
}

void LauncherViewController::refreshOpenFolder() {
    if (arranging_) {
        arranging_->refreshOpenFolder();
    }
}

}  // namespace tb
