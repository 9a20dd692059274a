#pragma once

#include "base/Geometry.h"
#include "base/Lifetime.h"
#include "base/PendingWork.h"
#include "launcher/LauncherState.h"
#include "launcher/LauncherView.h"
#include "launcher/LauncherViewController.h"
#include "model/RudidiveItem.h"

#include <QString>

#include <optional>

namespace tb {

class LauncherLayoutStore;
class Workspace;

// Rearranging the launcher: item drags with their placeholder, reorder timer and edge page
// turns; folders made by resting one application on another, spring-loaded folders; the open
// folder with its commits, renaming and leaving it during a drag. The dragged item, the pages
// and the open folder live in the LauncherState shared with the launcher's view model; this
// owns only its timers and the folder-hover and creation-bubble state. It attaches to the view
// model for its lifetime. Main thread only; every timer runs on the main queue and dies with
// this object.
class ArrangingController final : public LauncherViewController::Arranging {
public:
    using Pages = LauncherViewController::Pages;

    static constexpr double kEdgeScrollThreshold = 100;
    static constexpr Duration kPageScrollDelay = seconds(0.3);
    static constexpr double kDragUpdateInterval = 1.0 / 30;
    static constexpr double kDragUpdateIntervalFast = 1.0 / 60;
    static constexpr Duration kReorderDelay = seconds(0.1);
    static constexpr Duration kFolderReorderDelay = seconds(0.03);
    static constexpr Duration kFolderSourceReorderDelay = seconds(0.05);
    static constexpr int kAnimatedItemLimit = 59;  // more items than this update the grid directly
    static constexpr Duration kReloadAfterDrop = seconds(0.5);
    static constexpr Duration kFolderOpenDelay = seconds(0.5);
    static constexpr double kFolderHoverMoveThreshold = 10;
    // The picture under the pointer while an item is carried: its icon at this side (points),
    // drawn at the screen's pixel density.
    static constexpr double kDragImageSide = 72;
    static constexpr Duration kFolderExitDelay = seconds(0.5);
    static constexpr Duration kFolderHoverCooldown = seconds(0.8);
    inline static const QString kPasteboardType = QStringLiteral("com.tilebloom.item");

    enum class HoverReset { unspecified, stillOverTarget, hasLeft };
    enum class BubblePhase { none, growing, holding, fading };

    ArrangingController(LauncherViewController& launcher, LauncherState& state, LauncherLayoutStore& store,
                        Workspace& workspace, LauncherView& view, ItemDragView& dragView, FolderPanelView& panelView,
                        Scheduler& scheduler);
    ~ArrangingController() override;
    ArrangingController(const ArrangingController&) = delete;
    ArrangingController& operator=(const ArrangingController&) = delete;

    // --- the grid's drag source and drop destination (both grids) ------------------------------
    [[nodiscard]] bool canDragItems() const;
    // The pasteboard's string for the item at `index` (its id), or none when no drag may start.
    std::optional<QString> pasteboardWriterForItem(int index);
    void draggingSessionWillBegin();
    // A dragging update over the shown grid at `location` (grid coordinates); true = move.
    bool validateDrop(Point location);
    // The same update for a pointer that has not moved while the grid under it changed (its page
    // reloaded, a folder opened or closed): it finds the place under the pointer again, but
    // starts no page turn at the edge, which only a pointer coming to the edge does.
    bool revalidateDrop(Point location);
    // True when the drop was taken.
    bool acceptDrop(Point location);
    // `operationMove`: a drop was accepted; `location` in the shown grid's coordinates, none
    // when the drag ended outside the window.
    void draggingSessionEnded(std::optional<Point> location, bool operationMove);
    // The open folder's grid reports that the drag left it.
    void dragExitedFolderGrid();

    // --- open folder ---------------------------------------------------------------------------
    void openFolder(const RudidiveItem& folder) override;
    void closeFolder() override;
    void refreshOpenFolder() override;
    void removePlaceholdersForPageChange() override;
    void shownPageReloaded() override;
    void cancelItemDrag() override;
    void openFolderRecut() override;
    void commitFolder(const RudidiveItem& folder, const std::optional<Pages>& pages);
    void writeFolderPages(const QString& folderId, const Pages& pages);
    void renameFolder(const QString& folderId, const QString& title);
    // The title label's editing ended with this text.
    void folderTitleEditingEnded(const QString& text);
    // Escape while editing the title: the label shows the stored name again.
    void folderTitleEditingCancelled();

    // --- state, for tests and the simulator ----------------------------------------------------
    [[nodiscard]] const std::optional<RudidiveItem>& hoveringFolderItem() const { return hoveringFolderItem_; }
    [[nodiscard]] bool isFolderHoverPending() const { return folderHoverTimer_.isPending(); }
    [[nodiscard]] BubblePhase bubblePhase() const { return bubblePhase_; }
    [[nodiscard]] bool isCreationOverlayVisible() const;
    [[nodiscard]] bool justExitedFolder() const { return justExitedFolder_; }
    [[nodiscard]] bool isFolderExitPending() const { return folderExitTimer_.isPending(); }
    [[nodiscard]] int folderPresentationToken() const { return folderPresentationToken_; }
    [[nodiscard]] std::optional<int> insertionIndex(Point location) const;

private:
    // drag and drop
    [[nodiscard]] bool isSearchBlocking() const;
    [[nodiscard]] bool isFolderShown() const;
    [[nodiscard]] std::optional<int> itemUnder(Point location) const;
    [[nodiscard]] Rect frameOfItem(int index) const;
    [[nodiscard]] double gridWidth() const;
    [[nodiscard]] double nowSeconds() const;
    bool updateDrop(Point location, bool pointerMoved);
    void checkEdge(double x);
    void schedulePageScroll(int direction, bool allowNewPage);
    void pageScrollFired(int direction, bool allowNewPage);
    // The item moves to `target` after a short delay; none cancels a waiting move.
    void scheduleReorder(std::optional<int> target);
    void applyPendingReorder();
    void moveDraggedItemOnPage(int target);
    void movePlaceholder(int target);
    void refreshShownGridLater();
    [[nodiscard]] int dropIndex(Point location) const;
    void restoreCancelledDrag();
    void placeDraggedItemOnShownPage(const RudidiveItem& item, std::optional<int> sourcePage);
    void returnItemToFolder(const RudidiveItem& item, const QString& folderId);
    void putBackDragFromMainViewIntoFolder();
    void resetDragState();
    // The one way the carried item changes: the store holds its rescans while an item is carried.
    void setCarried(std::optional<ItemDrag> drag);
    void cleanPages();
    void commitPages();
    void commitRootPages();
    void reloadShownGrid();
    void showHiddenSourceCell();
    void removeDraggedItemElsewhere(int keepPage);

    // folder hover and creation
    void resetFolderHover(HoverReset mode);
    [[nodiscard]] bool isPointerOverCreationTarget(Point location) const;
    [[nodiscard]] bool dropHitsCreationTarget(Point location) const;
    void updateFolderHover(std::optional<int> reorderTarget, Point location);
    void folderHoverFiredOverApplication();
    void startFolderCreation(const RudidiveItem& target, const RudidiveItem& dragged);
    void bubbleStep(BubblePhase next);
    void cancelFolderCreationAnimation();
    void createFolderAndContinueDrag(const RudidiveItem& target, const RudidiveItem& dragged);
    void springLoadFolder();
    void createFolderAtDrop(const RudidiveItem& target, const RudidiveItem& dragged);
    [[nodiscard]] RudidiveItem makeFolderOf(const RudidiveItem::List& apps) const;
    void showFolderForDrag(const RudidiveItem& folder, const Pages& folderPages);

    // open folder
    void leaveFolderView();
    void presentPanel(std::optional<Rect> source);
    void dismissPanel(std::optional<Rect> target, std::function<void()> completion);
    void exitFolderDuringDrag();
    [[nodiscard]] std::optional<Rect> folderIconRect(const QString& folderId) const;
    [[nodiscard]] RudidiveItem::List folderPageItems(const QString& folderId, const Pages& pages, bool freshIds) const;
    void replaceFolderInStore(const QString& folderId, const std::optional<RudidiveItem>& replacement);

    [[nodiscard]] const RudidiveItem::List& shownItems() const { return state_.shownItems(); }
    [[nodiscard]] const std::optional<ItemDrag>& drag() const { return state_.drag(); }
    // The dragged item stands on the shown page it was taken from.
    [[nodiscard]] bool isDragOnSourcePage() const;
    [[nodiscard]] const RudidiveItem& openFolderItem() const { return state_.openFolder()->folder; }

    LauncherViewController& vc_;
    LauncherState& state_;
    LauncherLayoutStore& store_;
    Workspace& workspace_;
    LauncherView& view_;
    ItemDragView& dragView_;
    FolderPanelView& panelView_;
    Scheduler& scheduler_;

    // drag
    double lastDragUpdateTime_ = 0;
    std::optional<int> pendingReorderIndex_;
    int dragSession_ = 0;  // counts drag sessions; late steps of an earlier drag do nothing
    PendingWork pageScrollTimer_;
    PendingWork reorderDelayTimer_;
    PendingWork reloadAfterDrop_;

    // hover and creation
    PendingWork folderHoverTimer_;
    std::optional<RudidiveItem> hoveringFolderItem_;
    std::optional<Point> folderHoverAnchor_;
    bool folderHoverDelaySatisfied_ = false;
    bool justExitedFolder_ = false;
    BubblePhase bubblePhase_ = BubblePhase::none;
    std::optional<int> bubbleCell_;  // the cell the creation bubble is drawn on, while it shows
    double bubbleStartTime_ = 0;
    PendingWork folderCreationWork_;
    std::optional<RudidiveItem> pendingFolderCreationTarget_;
    std::optional<Rect> pendingFolderCreationTargetFrame_;
    bool suppressFolderOpenAfterCreation_ = false;

    // open folder
    int folderPresentationToken_ = 0;
    int animationToken_ = 0;
    PendingWork folderExitTimer_;
    PendingWork folderHoverCooldownTimer_;

    LifetimeGuard lifetime_;
};

}  // namespace tb
