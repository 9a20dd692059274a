#pragma once

#include "launcher/SearchIndex.h"
#include "model/LayoutTree.h"
#include "model/RudidiveItem.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tb {

// The folder the launcher shows, with its own pages.
struct OpenFolder {
    RudidiveItem folder;
    // The folder's page nodes as last read or written, whose ids and titles are kept on commit.
    RudidiveItem::List storedPages;
    layout::Pages pages;
    int pageIndex = 0;
};

// Where the dragged item came from.
struct DragSource {
    // The index into the main grid's (or the open folder's) pages of the page the item was taken
    // from; none once the item is detached: carried into a folder it was not on, or out of the
    // folder it was on. A detached item is on no page and is placed only through a placeholder.
    std::optional<int> page;
    // The open folder the drag began in; none for drags from the main grid.
    std::optional<QString> folderId;
};

// The item being dragged and where it stands.
struct ItemDrag {
    RudidiveItem item;
    // The dragged cell's index in the shown items when the drag began.
    int startIndex = 0;
    DragSource source;
    // Where the item or its placeholder stands in the shown items; none before the first
    // reorder and after a page change.
    std::optional<int> hoverIndex;
    // The drag began in the main grid and has since entered a folder.
    bool enteredFolderFromMainGrid = false;

    [[nodiscard]] bool isDetached() const { return !source.page.has_value(); }
    [[nodiscard]] bool isFromPage(int page) const { return source.page == page; }
};

// Whether the platform's drag session runs, and whether the items still follow the pointer.
enum class DragSessionPhase {
    none,
    moving,  // items make room under the pointer
    ending,  // dropped (or its folder closed); the session has not reported its end yet
};

// Responders of the launcher's keyboard input.
enum class Responder { none, searchField, grid, folderTitle };

// What the launcher shows: the main grid's pages cut from the layout and the page on screen,
// search, the open folder, the shown items, selection, focus, edit mode and the item drag. A
// value with no behaviour beyond keeping itself consistent; the launcher and the rearranging
// logic change it only through these operations. Main thread only.
class LauncherState {
public:
    using Pages = layout::Pages;

    // --- pages -----------------------------------------------------------------------------------
    // The shown grid's pages: the open folder's, else the main grid's.
    [[nodiscard]] const Pages& pages() const;
    // The shown grid's page index into pages().
    [[nodiscard]] int pageIndex() const;
    // The main grid's pages and page, also while a folder covers them.
    [[nodiscard]] const Pages& rootPages() const { return rootPages_; }
    [[nodiscard]] int rootPageIndex() const { return rootPageIndex_; }
    // The shown grid's pages and page.
    void setPages(Pages pages);
    void setPage(std::size_t index, RudidiveItem::List items);
    void setPageIndex(int index);
    // Takes every item with this id off every page of the shown grid.
    void removeFromAllPages(const QString& id);
    // The main grid's pages as cut from the layout; the page is kept as given.
    void setRootPages(Pages pages, int pageIndex);
    // Counts every change of the main grid's pages (not of its page index), so whoever cut them
    // can tell they are still what it cut.
    [[nodiscard]] std::uint64_t rootPagesRevision() const { return rootPagesRevision_; }

    // --- search ----------------------------------------------------------------------------------
    [[nodiscard]] const QString& searchText() const { return searchText_; }
    void setSearchText(QString text) { searchText_ = std::move(text); }
    // Search text that is not blank, while no folder is shown.
    [[nodiscard]] bool isSearching() const;
    // Searching, or results still on screen until a cleared search text is applied: the shown
    // items are not the grid's own.
    [[nodiscard]] bool isSearchShown() const { return isSearching() || (!folder_ && rootPageIndexBeforeSearch_); }
    [[nodiscard]] const Pages& searchPages() const { return searchPages_; }
    // Results cut into pages, shown from the first; the main grid's page is remembered once.
    void showSearchResults(Pages pages);
    // Back to the main grid's page from before the search, if one was remembered.
    void endSearch();
    // The index of the main grid's pages, built on first use after they change.
    [[nodiscard]] const SearchIndex& searchIndex() const;

    // --- what is displayed -----------------------------------------------------------------------
    [[nodiscard]] const Pages& displayedPages() const;
    [[nodiscard]] int displayedPageIndex() const;
    // Sets the displayed page: the search's while searching, else the shown grid's.
    void setDisplayedPageIndex(int index);
    [[nodiscard]] RudidiveItem::List itemsOfDisplayedPage() const;
    // The items the shown grid draws (with a drag's placeholder, or reordered by a drag).
    [[nodiscard]] const RudidiveItem::List& shownItems() const { return shownItems_; }
    void setShownItems(RudidiveItem::List items) {
        if (items != shownItems_) {
            ++shownItemsRevision_;
        }
        shownItems_ = std::move(items);
    }
    // The shown items become the displayed page's.
    void showDisplayedPage() { setShownItems(itemsOfDisplayedPage()); }
    // Counts the changes of the shown items. Whoever hands them to the view changes them here
    // first, so an unchanged count since a reload means the view still holds what it was handed.
    [[nodiscard]] std::uint64_t shownItemsRevision() const { return shownItemsRevision_; }

    // --- open folder -----------------------------------------------------------------------------
    [[nodiscard]] const std::optional<OpenFolder>& openFolder() const { return folder_; }
    [[nodiscard]] bool isShowingFolder() const { return folder_.has_value(); }
    // Shows the folder on its first page; the main grid's page stays as it is.
    void openFolder(RudidiveItem folder, Pages pages);
    void closeFolder() { folder_.reset(); }
    // The open folder as stored now (after a layout change or a rename).
    void updateFolder(RudidiveItem folder);
    void setFolderTitle(const QString& title);
    void setFolderStoredPages(RudidiveItem::List pages);

    // --- selection, focus, edit mode -------------------------------------------------------------
    [[nodiscard]] std::optional<int> selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::optional<int> index) { selectedIndex_ = index; }
    // The id of the selected shown item.
    [[nodiscard]] std::optional<QString> selectedItemId() const;
    [[nodiscard]] Responder responder() const { return responder_; }
    void setResponder(Responder responder) { responder_ = responder; }
    [[nodiscard]] bool isEditMode() const { return isEditMode_; }
    void setEditMode(bool on) { isEditMode_ = on; }

    // --- item drag -------------------------------------------------------------------------------
    [[nodiscard]] const std::optional<ItemDrag>& drag() const { return drag_; }
    void setDrag(std::optional<ItemDrag> drag) { drag_ = std::move(drag); }
    void setDragHoverIndex(std::optional<int> index);
    // The item left its page (none: it is detached) or was put on one.
    void setDragSourcePage(std::optional<int> page);
    void setDragEnteredFolderFromMainGrid(bool entered);
    [[nodiscard]] DragSessionPhase dragPhase() const { return dragPhase_; }
    void setDragPhase(DragSessionPhase phase) { dragPhase_ = phase; }
    // A drop or a closed folder stops the items following the pointer; the session runs on.
    void stopItemMovement();
    // Items follow the pointer.
    [[nodiscard]] bool isItemDragMoving() const { return dragPhase_ == DragSessionPhase::moving; }
    // A drag session runs (items may have stopped following the pointer).
    [[nodiscard]] bool isDragSessionActive() const { return dragPhase_ != DragSessionPhase::none; }

private:
    // The main grid's pages changed: their search index is out of date.
    void rootPagesChanged();

    Pages rootPages_;
    std::uint64_t rootPagesRevision_ = 0;
    int rootPageIndex_ = 0;
    mutable std::optional<SearchIndex> searchIndex_;  // of rootPages_
    QString searchText_;
    Pages searchPages_;
    int searchPageIndex_ = 0;
    std::optional<int> rootPageIndexBeforeSearch_;
    std::optional<OpenFolder> folder_;
    RudidiveItem::List shownItems_;
    std::uint64_t shownItemsRevision_ = 0;
    std::optional<int> selectedIndex_;
    Responder responder_ = Responder::none;
    bool isEditMode_ = false;
    std::optional<ItemDrag> drag_;
    DragSessionPhase dragPhase_ = DragSessionPhase::none;
};

}  // namespace tb
