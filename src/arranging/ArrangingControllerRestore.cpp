// Ending drags that were not dropped, and writing the main grid's pages back to the layout.

#include "arranging/ArrangingController.h"

#include "base/Ids.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/Paging.h"
#include "model/LayoutTree.h"

#include <algorithm>

namespace tb {

using namespace layout;

// --- cancelled drags ---------------------------------------------------------------------------

void ArrangingController::restoreCancelledDrag() {
    if (!draggedItem_ || !dragSourcePageIndex_) {
        resetDragState();
        vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
        reloadShownGrid();
        return;
    }
    const RudidiveItem item = *draggedItem_;
    const int s = *dragSourcePageIndex_;
    const int current = vc_.currentPageIndex_;
    if (isFolderShown() && (dragFromMainView_ || (s < 0 && !originalFolderId_))) {
        // Carried into a folder from the main grid: it stays in that folder where its
        // placeholder stood (closing the folder commits it there).
        closeFolder();
    } else if (s < 0) {
        if (isFolderShown()) {
            if (vc_.activeFolder_->id() != *originalFolderId_) {
                leaveFolderView();
                returnItemToFolder(item, *originalFolderId_);
            } else {
                auto& page = vc_.pages_[static_cast<std::size_t>(current)];
                if (!indexOfId(page, item.id())) {
                    page.push_back(item);
                }
                commitFolder(*vc_.activeFolder_, std::nullopt);
            }
        } else {
            placeDraggedItemOnShownPage(item, std::nullopt);
        }
    } else if (s == current) {
        vc_.filteredItems_ = withoutPlaceholders(vc_.filteredItems_);
        if (s < static_cast<int>(vc_.pages_.size())) {
            auto& page = vc_.pages_[static_cast<std::size_t>(s)];
            page = withoutPlaceholders(page);
        }
        vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
        if (isFolderShown()) {
            commitFolder(*vc_.activeFolder_, std::nullopt);
        }
    } else {
        placeDraggedItemOnShownPage(item, s);
    }
    if (isFolderShown()) {
        scheduler_.main().async(lifetime_.guard([this] {
            vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
            reloadShownGrid();
        }));
    } else {
        cleanPages();
        reloadShownGrid();
    }
}

void ArrangingController::placeDraggedItemOnShownPage(const RudidiveItem& item, std::optional<int> sourcePage) {
    if (sourcePage && *sourcePage >= 0 && *sourcePage < static_cast<int>(vc_.pages_.size())) {
        removeFirstId(vc_.pages_[static_cast<std::size_t>(*sourcePage)], item.id());
    }
    auto& items = vc_.filteredItems_;
    const auto placeholder = std::find_if(items.begin(), items.end(), isPlaceholder);
    if (placeholder != items.end()) {
        removeAllIds(items, item.id());
        *std::find_if(items.begin(), items.end(), isPlaceholder) = item;
    } else if (!indexOfId(items, item.id())) {
        items.push_back(item);
    }
    items = withoutPlaceholders(items);
    const int current = vc_.currentPageIndex_;
    if (current >= 0 && current < static_cast<int>(vc_.pages_.size())) {
        vc_.pages_[static_cast<std::size_t>(current)] = items;
        if (draggedItem_ && draggedItem_->id() == item.id()) {
            removeDraggedItemElsewhere(current);
        }
    }
    commitPages();
}

void ArrangingController::returnItemToFolder(const RudidiveItem& item, const QString& folderId) {
    if (const auto folder = findFolder(vc_.store_.rootPages(), folderId)) {
        RudidiveItem::List folderPages = folder->children();
        if (folderPages.empty()) {
            folderPages.push_back(RudidiveItem::makePage(newUuidString(), std::nullopt, {item}));
        } else {
            RudidiveItem::List first = folderPages.front().children();
            first.push_back(item);
            folderPages.front() = RudidiveItem::makePage(folderPages.front().id(), std::nullopt, first);
        }
        if (auto edited = replaceById(vc_.store_.rootPages(), folderId, folder->withChildren(std::move(folderPages)))) {
            vc_.store_.setRootPages(std::move(*edited));
            vc_.scheduleSave();
            vc_.reloadPages(vc_.currentPageIndex_, false);
            return;
        }
    }
    // The folder it came from is gone (it was emptied by this very drag): the item stays on the
    // shown root page rather than being lost.
    vc_.reloadPages(vc_.currentPageIndex_, false);
    placeDraggedItemOnShownPage(item, std::nullopt);
}

void ArrangingController::resetDragState() {
    draggedIndex_.reset();
    draggedItem_.reset();
    dragSourcePageIndex_.reset();
    hasPlaceholder_ = false;
    originalFolderId_.reset();
    currentHoverIndex_ = -1;
    dragFromMainView_ = false;
    pageScrollTimer_.cancel();
    folderExitTimer_.cancel();
    folderHoverCooldownTimer_.cancel();
    justExitedFolder_ = false;
    reorderDelayTimer_.cancel();
    vc_.resetGridPressState();
}

// --- page maintenance --------------------------------------------------------------------------

void ArrangingController::cleanPages() {
    Pages cleaned;
    for (const auto& page : vc_.pages_) {
        RudidiveItem::List items = withoutPlaceholders(page);
        if (!items.empty()) {
            cleaned.push_back(std::move(items));
        }
    }
    if (cleaned.empty()) {
        cleaned.emplace_back();
        vc_.currentPageIndex_ = 0;
    } else {
        vc_.currentPageIndex_ = std::min(vc_.currentPageIndex_, static_cast<int>(cleaned.size()) - 1);
    }
    vc_.pages_ = std::move(cleaned);
    vc_.searchIndex_.reset();
    vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
    vc_.updatePageControl();
}

void ArrangingController::commitPages() {
    cleanPages();
    if (isFolderShown()) {
        vc_.pages_ = vc_.folderPagesFor(flatten(vc_.pages_));
    } else {
        const grid::GridSize grid = vc_.configuredGrid();
        vc_.pages_ = paging::splitOverflowingPages(std::move(vc_.pages_), grid.columns * grid.rows);
    }
    vc_.currentPageIndex_ = paging::clampPageIndex(vc_.currentPageIndex_, vc_.pages_.size());
    vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
    vc_.updatePageControl();
    if (isFolderShown()) {
        commitFolder(*vc_.activeFolder_, std::nullopt);
    } else {
        commitRootPages();
    }
}

void ArrangingController::commitRootPages() {
    const RudidiveItem::List& stored = vc_.store_.rootPages();
    RudidiveItem::List storedPages;
    RudidiveItem::List others;  // root entries that are not pages are kept as they are
    for (const RudidiveItem& root : stored) {
        (root.content().isPage() ? storedPages : others).push_back(root);
    }
    RudidiveItem::List roots;
    for (std::size_t k = 0; k < vc_.pages_.size(); ++k) {
        RudidiveItem::List items = withoutPlaceholders(vc_.pages_[k]);
        if (items.empty()) {
            continue;  // empty pages are never stored
        }
        QString id = rootPageId(k);
        std::optional<QString> title;
        if (k < storedPages.size()) {
            id = storedPages[k].id();
            title = storedPages[k].title();
        }
        if (!title) {
            title = pageTitle(k);
        }
        roots.push_back(RudidiveItem::makePage(id, title, std::move(items)));
    }
    roots.insert(roots.end(), others.begin(), others.end());
    vc_.store_.setRootPages(std::move(roots));
    vc_.scheduleSave();
}

}  // namespace tb
