#pragma once

#include "base/Lifetime.h"
#include "base/PendingWork.h"
#include "base/RepeatingTimer.h"
#include "base/Scheduler.h"
#include "base/Subscription.h"
#include "launcher/BackgroundPressInterpreter.h"
#include "launcher/GridMetrics.h"
#include "launcher/GridPressInterpreter.h"
#include "launcher/ItemActions.h"
#include "launcher/ItemMenu.h"
#include "launcher/KeyEvent.h"
#include "launcher/KeyboardNavigation.h"
#include "launcher/LauncherRootLayout.h"
#include "launcher/LauncherState.h"
#include "launcher/PageTransitionController.h"
#include "model/LayoutTree.h"
#include "model/RudidiveItem.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tb {

class ConfigurationManager;
class LauncherLayoutStore;
class LauncherView;
class PageSwipeSource;
class Workspace;

// The launcher's view model: cuts the layout into pages and makes every decision about paging,
// search, selection, edit mode, folders, input, timing and saving. What is shown lives in the
// LauncherState it is given, which the rearranging logic changes too, through its operations.
// The view draws what it is told (LauncherView) and feeds input back. Main thread only.
class LauncherViewController : private PageTransitionHost, private GridPressDelegate, private BackgroundPressDelegate {
public:
    // The rearranging logic (item drags, folder creation, the open folder), attached by the
    // assembly for the launcher's whole life.
    class Arranging {
    public:
        virtual ~Arranging() = default;
        virtual void openFolder(const RudidiveItem& folder) = 0;
        virtual void closeFolder() = 0;
        virtual void refreshOpenFolder() = 0;
        // The displayed page is about to change: an item drag's placeholder goes.
        virtual void removePlaceholdersForPageChange() = 0;
        // The shown page was drawn again from the pages, in their order and without a placeholder
        // (a drag may be in progress).
        virtual void shownPageReloaded() = 0;
        // Ends an item drag that is still carried as if it were released outside the window.
        virtual void cancelItemDrag() = 0;
        // The open folder's pages were cut again for a new grid; the layout is to store them.
        virtual void openFolderRecut() = 0;
    };

    using Pages = layout::Pages;
    using Responder = tb::Responder;
    enum class SettingsMenuAction { settings, help, checkForUpdates, quit };

    // What the launcher asks of the rest of the application.
    struct AppHooks {
        std::function<void()> hideLauncher;  // the window's animated hide, unless already hiding
        std::function<void()> showSettings;
        std::function<void()> openHelp;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };

    static constexpr Duration kSearchDebounce = seconds(0.2);
    static constexpr Duration kPagesReloadDebounce = seconds(0.2);
    static constexpr Duration kPageRefreshInterval = seconds(10);
    static constexpr Duration kPageRefreshDebounce = seconds(1);
    static constexpr Duration kSaveDelay = seconds(0.5);
    static constexpr Duration kFolderTapOpenDelay = seconds(0.12);

    LauncherViewController(LauncherState& state, LauncherLayoutStore& store, ConfigurationManager& settings,
                           Scheduler& scheduler, Workspace& workspace, PageSwipeSource& swipeSource, LauncherView& view,
                           AppHooks hooks, ItemActions& actions, ItemActions::Print print);
    ~LauncherViewController() override;
    LauncherViewController(const LauncherViewController&) = delete;
    LauncherViewController& operator=(const LauncherViewController&) = delete;

    // View lifecycle.
    void viewDidLoad();
    void viewWillAppear();
    void viewDidAppear();
    // The root view's size after a layout pass.
    void viewDidLayout(Size rootSize);
    void viewWillDisappear();
    // Window resized or moved to another screen: the pages are rebuilt for the new size.
    void relayout(Size rootSize);

    // Page state and its derived queries.
    [[nodiscard]] const LauncherState& state() const { return state_; }
    [[nodiscard]] const Pages& pages() const { return state_.pages(); }
    [[nodiscard]] int currentPageIndex() const { return state_.pageIndex(); }
    [[nodiscard]] const RudidiveItem::List& filteredItems() const { return state_.shownItems(); }
    [[nodiscard]] const Pages& searchPages() const { return state_.searchPages(); }
    [[nodiscard]] bool isSearching() const { return state_.isSearching(); }
    [[nodiscard]] const Pages& displayedPages() const { return state_.displayedPages(); }
    [[nodiscard]] int displayedPageIndex() const override { return state_.displayedPageIndex(); }
    [[nodiscard]] RudidiveItem::List itemsOfDisplayedPage() const { return state_.itemsOfDisplayedPage(); }
    [[nodiscard]] const QString& searchText() const { return state_.searchText(); }
    [[nodiscard]] std::optional<int> selectedIndex() const { return state_.selectedIndex(); }
    [[nodiscard]] bool isWiggleActive() const { return state_.isEditMode(); }
    [[nodiscard]] bool isShowingFolder() const { return state_.isShowingFolder(); }
    [[nodiscard]] std::optional<RudidiveItem> activeFolder() const;
    [[nodiscard]] Responder firstResponder() const { return state_.responder(); }
    [[nodiscard]] const PageTransitionController& transitions() const { return transitions_; }
    [[nodiscard]] LauncherRootLayout rootLayout() const;
    [[nodiscard]] Rect shownGridFrame() const;
    [[nodiscard]] const grid::FlowLayoutParams& flowLayout() const { return flowLayout_; }
    [[nodiscard]] int itemsPerRow() const;
    [[nodiscard]] const std::optional<ItemMenu>& openItemMenu() const { return openItemMenu_; }

    // Operations the other launcher parts use.
    void reloadPages(int targetPage, bool keepCurrent);
    void relayoutAndReload();
    void applyGridLayout();
    void updatePageControl();
    bool goToPage(int index);
    void selectItem(int index);
    void activateItem(int index, bool immediate);
    void handleEscape();
    void focusSearchField();
    void focusGrid();
    void startWiggle();
    void stopWiggle();
    void scheduleSave();
    void hideLauncher();
    void hideLauncherThen(std::function<void()> action);
    void scheduleSearch(const QString& text);
    void applySearch(const QString& text);
    void openFolder(const RudidiveItem& folder);
    void closeFolder();
    [[nodiscard]] Pages folderPagesFor(const RudidiveItem::List& items);
    void setArranging(Arranging* arranging) { arranging_ = arranging; }
    // The shown grid's items are drawn again; the selection goes.
    void reloadShownGrid();
    // As reloadShownGrid, then the item with this id is selected on the next main-queue turn.
    void reloadGridKeepingSelection(const std::optional<QString>& selectedId);
    void setFirstResponder(Responder responder);
    // A tap on a folder that would open it after a short delay is forgotten (a drag began).
    void cancelPendingFolderOpen() { pendingFolderOpen_.cancel(); }
    // The page transition of an item drag's edge turn; `target` may be one past the last page.
    void startPageTransition(int target, int direction, Duration duration);
    [[nodiscard]] bool isPageTransitionSettling() const { return transitions_.state().isSettling(); }
    [[nodiscard]] grid::GridSize configuredGrid() const;
    // The shown item under a point of the shown grid.
    [[nodiscard]] std::optional<int> itemAtGridPoint(Point location) const;

    // Input from the view.
    void searchFieldTextChanged(const QString& text);
    void keyDown(const KeyEvent& event);
    void modifierFlagsChanged(bool optionHeld);
    void gridMouseDown(Point location);
    void gridMouseDragged(Point location);
    void gridMouseUp(Point location);
    // The platform started an item drag from the current press on the grid.
    void gridDragSessionStarted() { gridPresses_.dragSessionStarted(); }
    // An item drag ended: forget the press that started it.
    void resetGridPressState() { gridPresses_.resetPressState(); }
    void rootMouseDown(Point location);
    void rootMouseDragged(Point location);
    void rootMouseUp(Point location);
    bool scrollWheel(const ScrollEvent& event);
    // A click on the page dots, in root view coordinates.
    void pageControlMouseDown(Point location);
    void pageControlChanged(int page);
    void pageTransitionDidComplete(int transitionId);
    void showItemMenu(int index);
    void chooseItemMenuAction(ItemMenu::Action action);
    void chooseSettingsMenuAction(SettingsMenuAction action);
    void nextPageCommand();
    void previousPageCommand();

private:
    // PageTransitionHost
    [[nodiscard]] int displayedPageCount() const override;
    void showPageForTransition(int target) override;
    void warmPage(int) override {}
    [[nodiscard]] double shownGridWidth() const override;
    [[nodiscard]] double pageGestureThreshold() const override;
    [[nodiscard]] bool isItemDragInProgress() const override { return state_.isDragSessionActive(); }
    [[nodiscard]] bool isLauncherVisible() const override { return isAppeared_; }
    // GridPressDelegate
    void gridItemClicked(int index) override { activateItem(index, false); }
    void gridLongPressRecognized() override { startWiggle(); }
    void gridEmptyAreaDragBegan() override { transitions_.emptyAreaDragBegan(); }
    void gridEmptyAreaDragChanged(double travel) override { transitions_.emptyAreaDragChanged(travel); }
    void gridEmptyAreaDragEnded(double travel) override { transitions_.emptyAreaDragEnded(travel); }
    void gridEmptyAreaClicked() override { emptyAreaClicked(); }
    // BackgroundPressDelegate
    void backgroundDragBegan() override { transitions_.emptyAreaDragBegan(); }
    void backgroundDragChanged(double travel) override { transitions_.emptyAreaDragChanged(travel); }
    void backgroundDragEnded(double travel) override { transitions_.emptyAreaDragEnded(travel); }
    void backgroundClicked() override { emptyAreaClicked(); }
    void backgroundPressPassedOn(Point location) override;

    void emptyAreaClicked();
    bool keyDownMonitor(const KeyEvent& event);
    void runWaitingSearchForReturn();
    void keyDownInGrid(const KeyEvent& event);
    void keyDownInSearchField(const KeyEvent& event);
    void typeIntoSearchField(const QString& characters);
    void endItemDragBeforeSearch();
    void moveSelection(keyboard::Direction direction);
    void changePageFromKeyboard(int delta, bool selectFirst);
    void selectLater(std::function<std::optional<int>()> choose);
    [[nodiscard]] Size shownGridSize() const;
    // Cuts the main grid's pages from the layout and sets its page; the view is not told.
    void cutRootPages(int targetPage, bool keepCurrent);
    // The displayed pages follow the search text: its results, or the main grid's page from
    // before the search. True when results are shown. The view is not told.
    bool showSearchFor(const QString& text);
    // The shown grid as the view would draw it now.
    struct ShownGrid {
        bool folder = false;
        bool search = false;
        int page = 0;
        friend bool operator==(const ShownGrid&, const ShownGrid&) = default;
    };
    [[nodiscard]] ShownGrid shownGrid() const;
    // The view already draws these items for this grid and page, as it was last handed them.
    [[nodiscard]] bool viewHolds(const ShownGrid& grid, const RudidiveItem::List& items) const;
    void handleRootPagesDidChange();
    void handleLayoutReset();
    void refreshOpenFolder();

    LauncherState& state_;
    LauncherLayoutStore& store_;
    ConfigurationManager& settings_;
    Scheduler& scheduler_;
    Workspace& workspace_;
    PageSwipeSource& swipeSource_;
    LauncherView& view_;
    AppHooks hooks_;
    ItemActions::Print print_;
    ItemActions& actions_;
    PageTransitionController transitions_;
    GridPressInterpreter gridPresses_;
    BackgroundPressInterpreter backgroundPresses_;

    bool isLoaded_ = false;
    bool isSubscribingToGrid_ = false;
    bool isAppeared_ = false;
    bool isLaidOut_ = false;  // a layout pass gave the root view's size
    std::optional<ItemMenu> openItemMenu_;
    Arranging* arranging_ = nullptr;

    Size rootSize_;
    Size lastViewSize_;
    grid::FlowLayoutParams flowLayout_ = grid::initialFlowLayout();
    // What the view was last handed: the flow layout, and the shown grid with the shown items'
    // revision at that time. A reload or a layout that would hand it the same again is left out.
    std::optional<std::pair<grid::GridKind, grid::FlowLayoutParams>> appliedLayout_;
    struct HandedGrid {
        ShownGrid grid;
        std::uint64_t itemsRevision = 0;
    };
    std::optional<HandedGrid> handedGrid_;
    // The layout's root list the main grid's pages were last cut from, with the grid's capacity
    // and the pages' revision then: an unchanged layout is not cut again.
    struct RootCut {
        RudidiveItem::List roots;
        int capacity = 0;
        std::uint64_t pagesRevision = 0;
    };
    std::optional<RootCut> lastCut_;
    std::optional<grid::GridSize> cachedFolderGridSize_;
    Size lastCollectionViewSize_;

    PendingWork searchDebounce_;
    QString pendingSearchText_;  // what the waiting search will look for
    PendingWork pagesReload_;
    PendingWork pageRefresh_;
    PendingWork save_;
    PendingWork pendingFolderOpen_;
    std::unique_ptr<RepeatingTimer> pageRefreshTimer_;
    std::vector<Subscription> subscriptions_;
    LifetimeGuard lifetime_;
};

}  // namespace tb
