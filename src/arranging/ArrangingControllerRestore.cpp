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
    if (!drag()) {
        resetDragState();
        state_.showDisplayedPage();
        reloadShownGrid();
        return;
    }
    // Copied because closeFolder and resetDragState clear the carried drag; item refers into this
    // copy.
    const ItemDrag cancelled = *drag();
    const RudidiveItem& item = cancelled.item;
    const int current = state_.pageIndex();
    // The branches are: carried into a folder from the main grid (closeFolder keeps the item
    // there), detached from a folder, from the current page, or from another page.
    if (isFolderShown() &&
        (cancelled.enteredFolderFromMainGrid || (cancelled.isDetached() && !cancelled.source.folderId))) {
        // Carried into a folder from the main grid: it stays in that folder where its
        // placeholder stood (closing the folder commits it there).
        closeFolder();
    } else if (cancelled.isDetached()) {
        if (isFolderShown()) {
            // source.folderId is set here. While a folder is shown, a detached drag without it
            // takes the first branch instead.
            if (openFolderItem().id() != *cancelled.source.folderId) {
                leaveFolderView();
                // A different folder is open, so it is left without a commit and the item goes
                // back to its source folder in the store.
                returnItemToFolder(item, *cancelled.source.folderId);
            } else {
                RudidiveItem::List page = state_.pages()[static_cast<std::size_t>(current)];
                // In its own folder, the item is appended to the current page only if it is
                // missing, and the folder is committed.
                if (!indexOfId(page, item.id())) {
                    page.push_back(item);
                    state_.setPage(static_cast<std::size_t>(current), std::move(page));
                }
                const RudidiveItem folder = openFolderItem();
                commitFolder(folder, std::nullopt);
            }
        } else {
            placeDraggedItemOnShownPage(item, std::nullopt);
        }
    } else if (cancelled.isFromPage(current)) {
        // The item never left the shown page, so only placeholders are stripped from the shown
        // list and from the page.
        state_.setShownItems(withoutPlaceholders(shownItems()));
        const auto source = static_cast<std::size_t>(current);
        if (source < state_.pages().size()) {
            state_.setPage(source, withoutPlaceholders(state_.pages()[source]));
        }
        state_.showDisplayedPage();
        if (isFolderShown()) {
            const RudidiveItem folder = openFolderItem();
            commitFolder(folder, std::nullopt);
        }
    } else {
        // The item is removed from its source page and placed on the shown page.
        placeDraggedItemOnShownPage(item, cancelled.source.page);
    }
    // With a folder open, the redraw waits for the next main-queue turn. Otherwise pages are
    // cleaned and redrawn at once.
    if (isFolderShown()) {
        scheduler_.main().async(lifetime_.guard([this] {
            state_.showDisplayedPage();
            reloadShownGrid();
        }));
    } else {
        cleanPages();
        reloadShownGrid();
    }
}

// Order matters: hover and folder-creation animation are cleared first. restoreCancelledDrag then
// reads drag(), and only after that does resetDragState clear the carried item.
void ArrangingController::cancelItemDrag() {
    if (!drag()) {
        return;
    }
    resetFolderHover(HoverReset::unspecified);
    cancelFolderCreationAnimation();
    restoreCancelledDrag();
    resetDragState();
    // The platform's session may run on; with no item carried its updates and drop do nothing.
    if (state_.isDragSessionActive()) {
        state_.stopItemMovement();
    }
    dragView_.showDragImage(std::nullopt);
    dragView_.showHiddenCell(std::nullopt);
}

void ArrangingController::placeDraggedItemOnShownPage(const RudidiveItem& item, std::optional<int> sourcePage) {
    // Only the first copy on a valid source page is removed.
    if (sourcePage && *sourcePage >= 0 && *sourcePage < static_cast<int>(state_.pages().size())) {
        RudidiveItem::List source = state_.pages()[static_cast<std::size_t>(*sourcePage)];
        removeFirstId(source, item.id());
        state_.setPage(static_cast<std::size_t>(*sourcePage), std::move(source));
    }
    const int current = state_.pageIndex();
    const bool onPage = current >= 0 && current < static_cast<int>(state_.pages().size());
    // Search results are never written back as a page: while they are shown, the item joins the
    // grid's own page under them.
    const bool searching = isSearchBlocking();
    // While search blocks the grid, the real page is used, or an empty list if the index is out of
    // range. Otherwise the shown items are used.
    RudidiveItem::List items =
        searching ? (onPage ? state_.pages()[static_cast<std::size_t>(current)] : RudidiveItem::List{}) : shownItems();
    const auto placeholder = std::find_if(items.begin(), items.end(), isPlaceholder);
    if (placeholder != items.end()) {
        // Removing copies invalidates the placeholder iterator, so the placeholder is found again
        // before it is filled.
        removeAllIds(items, item.id());
        *std::find_if(items.begin(), items.end(), isPlaceholder) = item;
    } else if (!indexOfId(items, item.id())) {
        items.push_back(item);
    }
    // Any placeholders left over, such as a second one, are dropped.
    items = withoutPlaceholders(items);
    if (!searching) {
        state_.setShownItems(items);
    }
    if (onPage) {
        state_.setPage(static_cast<std::size_t>(current), std::move(items));
        // While the item is still the one being dragged, its copies on other pages are removed.
        if (drag() && drag()->item.id() == item.id()) {
            removeDraggedItemElsewhere(current);
        }
    }
    commitPages();
}

// The item is appended to the folder's first page, rebuilt with that page's id. If the folder has
// no pages, a new page with a fresh UUID is created.
void ArrangingController::returnItemToFolder(const RudidiveItem& item, const QString& folderId) {
    if (const auto folder = findFolder(store_.rootPages(), folderId)) {
        RudidiveItem::List folderPages = folder->children();
        if (folderPages.empty()) {
            folderPages.push_back(RudidiveItem::makePage(newUuidString(), std::nullopt, {item}));
        } else {
            RudidiveItem::List first = folderPages.front().children();
            first.push_back(item);
            folderPages.front() = RudidiveItem::makePage(folderPages.front().id(), std::nullopt, first);
        }
        // If the replace finds nothing, the item falls through to the shown root page.
        if (auto edited = replaceById(store_.rootPages(), folderId, folder->withChildren(std::move(folderPages)))) {
            store_.setRootPages(std::move(*edited));
            vc_.scheduleSave();
            vc_.reloadPages(state_.pageIndex(), false);
            return;
        }
    }
    // The folder it came from is gone (it was emptied by this very drag): the item stays on the
    // shown root page rather than being lost.
    vc_.reloadPages(state_.pageIndex(), false);
    placeDraggedItemOnShownPage(item, std::nullopt);
}

void ArrangingController::resetDragState() {
    setCarried(std::nullopt);
    pageScrollTimer_.cancel();
    folderExitTimer_.cancel();
    folderHoverCooldownTimer_.cancel();
    justExitedFolder_ = false;
    reorderDelayTimer_.cancel();
    vc_.resetGridPressState();
}

// --- page maintenance --------------------------------------------------------------------------

void ArrangingController::cleanPages() {
    // Placeholders and pages left empty are dropped. At least one page, possibly empty, always
    // remains.
    Pages cleaned;
    for (const auto& page : state_.pages()) {
        RudidiveItem::List items = withoutPlaceholders(page);
        if (!items.empty()) {
            cleaned.push_back(std::move(items));
        }
    }
    int index = 0;
    if (cleaned.empty()) {
        cleaned.emplace_back();
    } else {
        // The index is clamped to the last remaining page; for example, page index 3 with two
        // pages left gives 1.
        index = std::min(state_.pageIndex(), static_cast<int>(cleaned.size()) - 1);
    }
    state_.setPages(std::move(cleaned));
    state_.setPageIndex(index);
    state_.showDisplayedPage();
    vc_.updatePageControl();
}

void ArrangingController::commitPages() {
    cleanPages();
    if (isFolderShown()) {
        // Inside a folder, items are flattened and recut by vc_. At root, pages that overflow are
        // split at the grid capacity, for example 20 items per page for 4 columns by 5 rows.
        state_.setPages(vc_.folderPagesFor(flatten(state_.pages())));
    } else {
        const grid::GridSize grid = vc_.configuredGrid();
        state_.setPages(paging::splitOverflowingPages(state_.pages(), grid.columns * grid.rows));
    }
    // The index is clamped again because the recut or split may change the page count.
    state_.setPageIndex(paging::clampPageIndex(state_.pageIndex(), state_.pages().size()));
    state_.showDisplayedPage();
    vc_.updatePageControl();
    if (isFolderShown()) {
        const RudidiveItem folder = openFolderItem();
        commitFolder(folder, std::nullopt);
    } else {
        commitRootPages();
    }
}

void ArrangingController::commitRootPages() {
    RudidiveItem::List storedPages;
    // Root entries are split by whether their content is a page. Stored pages supply ids and
    // titles by position.
    RudidiveItem::List others;  // root entries that are not pages are kept as they are
    for (const RudidiveItem& root : store_.rootPages()) {
        (root.content().isPage() ? storedPages : others).push_back(root);
    }
    RudidiveItem::List roots;
    // As in folderPageItems, k counts skipped empty pages too. Ids and titles therefore stay with
    // their original page position.
    for (std::size_t k = 0; k < state_.pages().size(); ++k) {
        RudidiveItem::List items = withoutPlaceholders(state_.pages()[k]);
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
    // Entries that are not pages go after all pages, in their stored order.
    roots.insert(roots.end(), others.begin(), others.end());
    store_.setRootPages(std::move(roots));
    vc_.scheduleSave();
}

}  // namespace tb
