/*
 * Keeps the launcher's displayed state consistent. Operations on the shown grid go to the open
 * folder when there is one, and to the main grid's pages otherwise. While the search text is not
 * blank, search overrides both for what is displayed. Every change to the main grid's pages raises
 * a revision and drops the cached search index, which searchIndex() rebuilds on demand; changes to
 * folder pages do neither. Drag setters do nothing when no drag is set.
 */
#include "launcher/LauncherState.h"

#include "launcher/Paging.h"
#include "launcher/SearchMatcher.h"

namespace tb {

// --- pages -----------------------------------------------------------------------------------------

const LauncherState::Pages& LauncherState::pages() const {
    return folder_ ? folder_->pages : rootPages_;
}

int LauncherState::pageIndex() const {
    return folder_ ? folder_->pageIndex : rootPageIndex_;
}

// Only main grid replacements count as root page changes; folder pages are not part of the search
// index.
void LauncherState::setPages(Pages pages) {
    if (folder_) {
        folder_->pages = std::move(pages);
    } else {
        rootPages_ = std::move(pages);
        rootPagesChanged();
    }
}

void LauncherState::setPage(std::size_t index, RudidiveItem::List items) {
    Pages& shown = folder_ ? folder_->pages : rootPages_;
    // An index past the last page is ignored and counts as no change.
    if (index < shown.size()) {
        shown[index] = std::move(items);
        if (!folder_) {
            rootPagesChanged();
        }
    }
}

void LauncherState::setPageIndex(int index) {
    (folder_ ? folder_->pageIndex : rootPageIndex_) = index;
}

void LauncherState::removeFromAllPages(const QString& id) {
    Pages& shown = folder_ ? folder_->pages : rootPages_;
    for (auto& page : shown) {
        layout::removeAllIds(page, id);
    }
    // The revision moves even when no item with the id was found.
    if (!folder_) {
        rootPagesChanged();
    }
}

void LauncherState::setRootPages(Pages pages, int pageIndex) {
    rootPages_ = std::move(pages);
    rootPageIndex_ = pageIndex;
    rootPagesChanged();
}

void LauncherState::rootPagesChanged() {
    // The controller's cut cache compares this revision, and the search index is rebuilt on the
    // next search.
    ++rootPagesRevision_;
    searchIndex_.reset();
}

// --- search ------------------------------------------------------------------------------------------

bool LauncherState::isSearching() const {
    // An open folder hides search, so the same text stops counting as a search while a folder is
    // shown.
    return !folder_ && !SearchMatcher::isBlank(searchText_);
}

void LauncherState::showSearchResults(Pages pages) {
    // Only the first result set remembers the main grid's page; later result sets while typing
    // keep that first index.
    if (!rootPageIndexBeforeSearch_) {
        rootPageIndexBeforeSearch_ = rootPageIndex_;
    }
    searchPages_ = std::move(pages);
    searchPageIndex_ = 0;
}

void LauncherState::endSearch() {
    if (rootPageIndexBeforeSearch_) {
        // Clamped because the main grid may have lost pages during the search.
        rootPageIndex_ = paging::clampPageIndex(*rootPageIndexBeforeSearch_, rootPages_.size());
        rootPageIndexBeforeSearch_.reset();
    }
    searchPages_.clear();
    searchPageIndex_ = 0;
}

const SearchIndex& LauncherState::searchIndex() const {
    // Built from rootPages_ on first use after a change; the member is mutable so a const query
    // can fill it.
    if (!searchIndex_) {
        searchIndex_.emplace(rootPages_);
    }
    return *searchIndex_;
}

// --- what is displayed ---------------------------------------------------------------------------------

const LauncherState::Pages& LauncherState::displayedPages() const {
    return isSearching() ? searchPages_ : pages();
}

int LauncherState::displayedPageIndex() const {
    return isSearching() ? searchPageIndex_ : pageIndex();
}

void LauncherState::setDisplayedPageIndex(int index) {
    if (isSearching()) {
        searchPageIndex_ = index;
    } else {
        setPageIndex(index);
    }
}

RudidiveItem::List LauncherState::itemsOfDisplayedPage() const {
    const Pages& shown = displayedPages();
    const int index = displayedPageIndex();
    // A negative index, or one past the last page, yields no items; with no pages that covers
    // every index.
    if (index < 0 || index >= static_cast<int>(shown.size())) {
        return {};
    }
    // The page passes through layout::withoutPlaceholders before it is returned.
    return layout::withoutPlaceholders(shown[static_cast<std::size_t>(index)]);
}

// --- open folder -----------------------------------------------------------------------------------------

void LauncherState::openFolder(RudidiveItem folder, Pages pages) {
    // storedPages starts as the folder's children as stored, while pages holds the cut for
    // display; the folder opens on its first page.
    RudidiveItem::List storedPages = folder.children();
    folder_ = OpenFolder{std::move(folder), std::move(storedPages), std::move(pages), 0};
}

void LauncherState::updateFolder(RudidiveItem folder) {
    if (folder_) {
        // Read before the move, since folder is moved into the state on the next line.
        folder_->storedPages = folder.children();
        folder_->folder = std::move(folder);
    }
}

void LauncherState::setFolderTitle(const QString& title) {
    if (folder_) {
        folder_->folder.setTitle(title);
    }
}

void LauncherState::setFolderStoredPages(RudidiveItem::List pages) {
    if (folder_) {
        folder_->storedPages = std::move(pages);
    }
}

// --- selection and drag --------------------------------------------------------------------------------------

std::optional<QString> LauncherState::selectedItemId() const {
    // The index is checked against the shown items because they can change after the selection was
    // set.
    if (selectedIndex_ && *selectedIndex_ >= 0 && *selectedIndex_ < static_cast<int>(shownItems_.size())) {
        return shownItems_[static_cast<std::size_t>(*selectedIndex_)].id();
    }
    return std::nullopt;
}

void LauncherState::setDragHoverIndex(std::optional<int> index) {
    if (drag_) {
        drag_->hoverIndex = index;
    }
}

void LauncherState::setDragSourcePage(std::optional<int> page) {
    if (drag_) {
        drag_->source.page = page;
    }
}

void LauncherState::stopItemMovement() {
    // Only a moving drag changes phase; none and ending are left as they are, so repeated calls
    // change nothing.
    if (dragPhase_ == DragSessionPhase::moving) {
        dragPhase_ = DragSessionPhase::ending;
    }
}

void LauncherState::setDragEnteredFolderFromMainGrid(bool entered) {
    if (drag_) {
        drag_->enteredFolderFromMainGrid = entered;
    }
}

}  // namespace tb
