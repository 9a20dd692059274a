#pragma once

#include "launcher/GridMetrics.h"
#include "launcher/ItemMenu.h"
#include "launcher/PageMotionView.h"
#include "model/RudidiveItem.h"

#include <QString>

#include <optional>

namespace tb {

// What the launcher's view model tells its view. The view draws what it is told and reports
// input and animation ends back; it decides nothing. Every call is meant for the window: a view
// that leaves one out does not build.
class LauncherView : public PageMotionView {
public:
    // The shown grid's items changed (its selection is gone). Not called again for the items and
    // page the view already draws.
    virtual void reloadGrid(const RudidiveItem::List& items) = 0;
    virtual void showSelection(std::optional<int> index) = 0;
    // Page dots: hidden with fewer than two pages.
    virtual void showPageControl(int numberOfPages, int currentPage) = 0;
    // The search field's text, when the view model changes it.
    virtual void showSearchText(const QString& text) = 0;
    virtual void showSearchFieldFocused(bool focused) = 0;
    // Items the grid will likely show in a moment (the first page of results of a search still
    // waiting): their icons and titles can be made ahead, so they appear with the results.
    virtual void prepareItems(const RudidiveItem::List& items) = 0;
    // Edit mode: every cell wiggles with LauncherAnimations::wiggleForCell(its index), or rests.
    virtual void showEditMode(bool wiggling) = 0;
    // The grid's cell sizes and spacing. The cells already shown take them (their icons follow
    // the new size): no reload of the same items comes after a new layout.
    virtual void applyFlowLayout(grid::GridKind kind, const grid::FlowLayoutParams& params) = 0;
    virtual void showItemMenu(const ItemMenu& menu) = 0;
    // The open folder, or none when the main grid is shown again.
    virtual void showFolder(const std::optional<RudidiveItem>& folder) = 0;
};

// What an item drag shows on top of the shown grid.
class ItemDragView {
public:
    virtual ~ItemDragView() = default;

    // The shown grid's data already changed when these are called. The cells move with
    // `motion` (LauncherAnimations::kItemMove, pages of fewer than 60 items), or at once
    // without one.
    virtual void moveGridItem(int from, int to, const std::optional<Animation>& motion) = 0;
    virtual void insertGridItem(int at, const std::optional<Animation>& motion) = 0;
    // The image under the pointer for the dragged item, or none when the drag is over.
    virtual void showDragImage(const std::optional<RudidiveItem>& item) = 0;
    // The shown grid's cell drawn with the hidden look (the dragged item on its source page).
    virtual void showHiddenCell(std::optional<int> index) = 0;

    // The folder-creation bubble over a cell of the shown grid: each phase plays its entry of
    // ArrangingAnimations (kBubbleGrow, kBubbleHold, kBubbleFade, bubbleCancel from the opacity
    // it has), which lasts `duration`.
    enum class BubblePhase { grow, hold, fade, cancel };
    virtual void showCreationBubble(int cellIndex, BubblePhase phase, Duration duration) = 0;
};

// The open folder's panel.
class FolderPanelView {
public:
    virtual ~FolderPanelView() = default;

    // Each step of the panel's present and dismiss animations, with the rectangle it grows from
    // or shrinks into (window coordinates) where there is one. A step comes when its animation
    // starts, so the view plays ArrangingAnimations' entry for it (present: panelPresent;
    // headerIn: kHeaderIn; gridIn: kGridIn; dismiss: kGridOut, kHeaderOut and panelDismiss)
    // without waiting out the entry's own delay a second time; hidden: the panel is gone.
    enum class Step { present, headerIn, gridIn, dismiss, hidden };
    virtual void showFolderPanelStep(Step step, std::optional<Rect> rect) = 0;
    // The folder's title as the panel's editable label shows it.
    virtual void showFolderTitle(const QString& title) = 0;
};

// Everything the launcher window draws: the grid with its page motion, item drags and the
// folder panel.
class LauncherWindowView : public LauncherView, public ItemDragView, public FolderPanelView {};

}  // namespace tb
