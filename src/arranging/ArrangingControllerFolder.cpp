// The open folder: opening and closing it with its panel steps, writing its pages back to the
// layout, renaming it, and leaving it during a drag.

#include "arranging/ArrangingAnimations.h"
#include "arranging/ArrangingController.h"

#include "base/Ids.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/Paging.h"
#include "model/LayoutTree.h"

#include <algorithm>

namespace tb {

namespace {

// The panel is hidden when its shrink and fade end; the figures do not depend on where it goes.
const Duration kPanelDismissTime = *ArrangingAnimations::panelDismiss(std::nullopt, Rect{}).opacity.endTime();

}  // namespace

using namespace layout;

std::optional<Rect> ArrangingController::folderIconRect(const QString& folderId) const {
    if (isFolderShown()) {
        return std::nullopt;
    }
    const auto index = indexOfId(shownItems(), folderId);
    if (!index) {
        return std::nullopt;
    }
    const Rect grid = vc_.rootLayout().mainGrid;
    return frameOfItem(*index).offsetBy(grid.origin.x, grid.origin.y);
}

// --- panel steps -------------------------------------------------------------------------------

void ArrangingController::presentPanel(std::optional<Rect> source) {
    // Bumping animationToken_ makes any earlier present or dismiss callback that is still queued
    // see a different token and do nothing. A quick open followed by a close therefore cannot run
    // a stale headerIn, gridIn or hidden step.
    const int token = ++animationToken_;
    panelView_.showFolderPanelStep(FolderPanelView::Step::present, source);
    scheduler_.main().asyncAfter(ArrangingAnimations::kHeaderIn.opacity.delay, lifetime_.guard([this, token] {
        // headerIn also checks that a folder is still shown. gridIn below checks only the token.
        if (token == animationToken_ && isFolderShown()) {
            panelView_.showFolderPanelStep(FolderPanelView::Step::headerIn, std::nullopt);
        }
    }));
    scheduler_.main().asyncAfter(ArrangingAnimations::kGridIn.delay, lifetime_.guard([this, token] {
        if (token == animationToken_) {
            panelView_.showFolderPanelStep(FolderPanelView::Step::gridIn, std::nullopt);
        }
    }));
}

// After kPanelDismissTime the panel is switched to hidden and the completion runs, but only if no
// later present or dismiss has bumped animationToken_. A superseded dismissal never calls its
// completion.
void ArrangingController::dismissPanel(std::optional<Rect> target, std::function<void()> completion) {
    const int token = ++animationToken_;
    panelView_.showFolderPanelStep(FolderPanelView::Step::dismiss, target);
    scheduler_.main().asyncAfter(kPanelDismissTime, lifetime_.guard([this, token, completion = std::move(completion)] {
        if (token != animationToken_) {
            return;
        }
        panelView_.showFolderPanelStep(FolderPanelView::Step::hidden, std::nullopt);
        if (completion) {
            completion();
        }
    }));
}

// --- open and close ----------------------------------------------------------------------------

void ArrangingController::openFolder(const RudidiveItem& folder) {
    // Does nothing if a folder is already open or if the item is not a folder.
    if (isFolderShown() || !folder.content().isFolder()) {
        return;
    }
    // Invalidates the delayed dismiss and reselect that an earlier closeFolder may still have
    // queued.
    ++folderPresentationToken_;
    // Taken before state_.openFolder, because folderIconRect returns nullopt once a folder is
    // shown.
    const std::optional<Rect> source = folderIconRect(folder.id());
    // The folder's items are flattened across its stored pages and cut into pages again by vc_.
    Pages folderPages = vc_.folderPagesFor(itemsOfFolder(folder));
    state_.openFolder(folder, std::move(folderPages));
    // The hover index and the page-scroll timer belong to the grid that was shown before, so they
    // are cleared.
    state_.setDragHoverIndex(std::nullopt);
    pageScrollTimer_.cancel();
    panelView_.showFolderTitle(shownFolderTitle(folder));
    view_.showFolder(folder);
    presentPanel(source);
    state_.showDisplayedPage();
    vc_.updatePageControl();
    vc_.applyGridLayout();
    reloadShownGrid();
    vc_.setFirstResponder(Responder::grid);
    // An empty folder gets no selection.
    if (!shownItems().empty()) {
        vc_.selectItem(0);
    }
}

// Closes without committing the folder. The panel shrinks with no target rect, and the root pages
// are reloaded at the root page index.
void ArrangingController::leaveFolderView() {
    state_.closeFolder();
    view_.showFolder(std::nullopt);
    dismissPanel(std::nullopt, nullptr);
    vc_.reloadPages(state_.rootPageIndex(), false);
    vc_.applyGridLayout();
    reloadShownGrid();
}

void ArrangingController::closeFolder() {
    if (!isFolderShown()) {
        return;
    }
    // Captured so that the deferred dismiss and reselect below do nothing if the folder is opened
    // or closed again meanwhile.
    const int token = ++folderPresentationToken_;
    const RudidiveItem folder = openFolderItem();
    const QString folderId = folder.id();
    // An item carried in from elsewhere that is still being dragged stays in this folder, where
    // its placeholder stood; closing must not drop it.
    std::optional<RudidiveItem> carried;
    if (drag() && drag()->isDetached()) {
        carried = drag()->item;
        const int current = state_.pageIndex();
        // The page index is checked because it may not name one of the folder's pages.
        if (current >= 0 && current < static_cast<int>(state_.pages().size())) {
            Pages pages = state_.pages();
            // Every copy of the carried id is removed from every page first, so the item ends up
            // exactly once.
            for (auto& page : pages) {
                removeAllIds(page, carried->id());
            }
            auto& page = pages[static_cast<std::size_t>(current)];
            const auto placeholder = std::find_if(page.begin(), page.end(), isPlaceholder);
            RudidiveItem::List shown = shownItems();
            const auto shownPlaceholder = std::find_if(shown.begin(), shown.end(), isPlaceholder);
            // The placeholder in the shown list is preferred. The current page is then rebuilt
            // from the shown list without placeholders. Failing that, the page's own placeholder
            // takes the item; otherwise the item is appended.
            if (shownPlaceholder != shown.end()) {
                *shownPlaceholder = *carried;
                page = withoutPlaceholders(shown);
                state_.setShownItems(std::move(shown));
            } else if (placeholder != page.end()) {
                *placeholder = *carried;
            } else {
                page.push_back(*carried);
            }
            state_.setPages(std::move(pages));
        }
    }
    // With no pages given, commitFolder recuts the folder from the current state pages, so the
    // carried item is written with it.
    commitFolder(folder, std::nullopt);
    state_.closeFolder();
    setCarried(std::nullopt);
    state_.stopItemMovement();
    pageScrollTimer_.cancel();
    folderExitTimer_.cancel();
    view_.showFolder(std::nullopt);
    vc_.reloadPages(state_.rootPageIndex(), false);
    // After the reload the carried id is searched for anywhere in the stored root tree. If it is
    // absent, the folder was removed and the item would be lost.
    if (carried && !containsId(store_.rootPages(), carried->id())) {
        // The folder vanished from the layout meanwhile: the item goes to the shown root page.
        Pages pages = state_.pages();
        pages[static_cast<std::size_t>(state_.pageIndex())].push_back(*carried);
        state_.setPages(std::move(pages));
        // The item is appended to the shown root page and written back through commitPages.
        commitPages();
    }
    vc_.applyGridLayout();
    state_.showDisplayedPage();
    reloadShownGrid();
    vc_.focusSearchField();
    // The panel only shrinks toward the folder icon if that icon is on the shown root page. The
    // dismiss is deferred to the next main-queue turn, and its completion reselects the folder
    // icon if the token still matches.
    if (indexOfId(shownItems(), folderId)) {
        scheduler_.main().async(lifetime_.guard([this, token, folderId] {
            if (token != folderPresentationToken_) {
                return;
            }
            dismissPanel(folderIconRect(folderId), [this, token, folderId] {
                const auto at = indexOfId(shownItems(), folderId);
                if (token == folderPresentationToken_ && at) {
                    vc_.selectItem(*at);
                }
            });
        }));
    } else {
        // The folder is not on the shown page, so the panel shrinks with no target and nothing is
        // reselected.
        dismissPanel(std::nullopt, nullptr);
    }
}

// Reloads the open folder from the store. If the folder is no longer there, it is closed instead.
void ArrangingController::refreshOpenFolder() {
    if (!isFolderShown()) {
        return;
    }
    const auto selectedId = state_.selectedItemId();
    const std::optional<RudidiveItem> stored = findFolder(store_.rootPages(), openFolderItem().id());
    if (!stored) {
        closeFolder();
        return;
    }
    state_.updateFolder(*stored);
    // The folder is recut from its stored items. The page index is then clamped because the recut
    // may give fewer pages.
    state_.setPages(vc_.folderPagesFor(itemsOfFolder(*stored)));
    state_.setPageIndex(paging::clampPageIndex(state_.pageIndex(), state_.pages().size()));
    state_.setDragHoverIndex(std::nullopt);
    panelView_.showFolderTitle(shownFolderTitle(*stored));
    vc_.updatePageControl();
    // Selection is restored by item id, not by position.
    vc_.reloadGridKeepingSelection(selectedId);
    showHiddenSourceCell();
}

// --- writing the folder ------------------------------------------------------------------------

RudidiveItem::List ArrangingController::folderPageItems(const QString& folderId, const Pages& pages,
                                                        bool freshIds) const {
    // A static empty list lets the reference bind when no folder is open.
    static const RudidiveItem::List none;
    const RudidiveItem::List& storedPages = state_.openFolder() ? state_.openFolder()->storedPages : none;
    RudidiveItem::List items;
    // k is the index into pages and also counts skipped empty pages. Stored page ids and titles
    // are therefore matched by that index: for pages [A], [], [B], A takes stored page 0 and B
    // takes stored page 2.
    for (std::size_t k = 0; k < pages.size(); ++k) {
        RudidiveItem::List entries = withoutPlaceholders(pages[k]);
        // Folders never hold folders; such an entry cannot come from a drag (they are refused),
        // and empty pages are never stored.
        if (entries.empty()) {
            continue;
        }
        // With freshIds, every page gets a new UUID and no title, and stored pages are ignored.
        if (freshIds) {
            items.push_back(RudidiveItem::makePage(newUuidString(), std::nullopt, std::move(entries)));
            continue;
        }
        // The stored page at the same index supplies the id and title. Past the stored pages,
        // folderPageId and pageTitle are used. A stored page without a title also falls back to
        // pageTitle(k).
        QString id = folderPageId(folderId, k);
        std::optional<QString> title;
        if (k < storedPages.size()) {
            id = storedPages[k].id();
            title = storedPages[k].title();
        }
        if (!title) {
            title = pageTitle(k);
        }
        items.push_back(RudidiveItem::makePage(id, title, std::move(entries)));
    }
    return items;
}

// Does nothing if the folder is not found among the root pages. An empty replacement removes the
// folder. A save is scheduled only when the edit returned a new tree.
void ArrangingController::replaceFolderInStore(const QString& folderId,
                                               const std::optional<RudidiveItem>& replacement) {
    const RudidiveItem::List& roots = store_.rootPages();
    if (!findFolder(roots, folderId)) {
        return;
    }
    auto edited = replacement ? replaceById(roots, folderId, *replacement) : removeById(roots, folderId);
    if (edited) {
        store_.setRootPages(std::move(*edited));
        vc_.scheduleSave();
    }
}

void ArrangingController::commitFolder(const RudidiveItem& folder, const std::optional<Pages>& pages) {
    // With no pages given, the current state pages are flattened and recut.
    const Pages cut = pages ? *pages : vc_.folderPagesFor(flatten(state_.pages()));
    RudidiveItem::List pageItems = folderPageItems(folder.id(), cut, false);
    // The state's stored pages are updated even when the folder is missing from the store.
    state_.setFolderStoredPages(pageItems);
    const auto stored = findFolder(store_.rootPages(), folder.id());
    if (!stored) {
        return;
    }
    // A folder left with no non-empty page is removed from the store.
    if (pageItems.empty()) {
        replaceFolderInStore(folder.id(), std::nullopt);
        return;
    }
    // The stored title wins over the passed item's title, because a rename writes the store first.
    const std::optional<QString> title = stored->title() ? stored->title() : folder.title();
    replaceFolderInStore(folder.id(), RudidiveItem::makeFolder(folder.id(), title, std::move(pageItems)));
}

void ArrangingController::openFolderRecut() {
    if (!isFolderShown()) {
        return;
    }
    // The store and the screen agree on the folder's pages as soon as they are cut again.
    const RudidiveItem folder = openFolderItem();
    commitFolder(folder, state_.pages());
}

// Does nothing if the folder is not stored. The pages get fresh ids and the stored title is kept.
// As in commitFolder, an empty result removes the folder.
void ArrangingController::writeFolderPages(const QString& folderId, const Pages& pages) {
    const auto stored = findFolder(store_.rootPages(), folderId);
    if (!stored) {
        return;
    }
    RudidiveItem::List pageItems = folderPageItems(folderId, pages, true);
    if (pageItems.empty()) {
        replaceFolderInStore(folderId, std::nullopt);
        return;
    }
    replaceFolderInStore(folderId, RudidiveItem::makeFolder(folderId, stored->title(), std::move(pageItems)));
}

// --- renaming ----------------------------------------------------------------------------------

void ArrangingController::renameFolder(const QString& folderId, const QString& title) {
    auto stored = findFolder(store_.rootPages(), folderId);
    if (!stored) {
        return;
    }
    // The copy found in the store is retitled and written back in place of the folder.
    stored->setTitle(title);
    replaceFolderInStore(folderId, stored);
}

void ArrangingController::folderTitleEditingEnded(const QString& text) {
    if (!isFolderShown()) {
        return;
    }
    // A title that is blank after trimming is refused and the shown title is put back. A title
    // equal to the current one writes nothing.
    const QString title = text.trimmed();
    if (title.isEmpty()) {
        panelView_.showFolderTitle(shownFolderTitle(openFolderItem()));
        return;
    }
    if (openFolderItem().title() && *openFolderItem().title() == title) {
        return;
    }
    // The store is written first and the open folder's state second, so commitFolder's preference
    // for the stored title gives the same result.
    renameFolder(openFolderItem().id(), title);
    state_.setFolderTitle(title);
}

void ArrangingController::folderTitleEditingCancelled() {
    if (!isFolderShown()) {
        return;
    }
    // Cancelling restores the shown title and returns focus to the grid.
    panelView_.showFolderTitle(shownFolderTitle(openFolderItem()));
    vc_.focusGrid();
}

// --- leaving the folder during a drag ----------------------------------------------------------

void ArrangingController::dragExitedFolderGrid() {
    // A timer that is already pending is not restarted. Repeated exit events therefore do not push
    // the exit back.
    if (!isFolderShown() || !drag() || folderExitTimer_.isPending()) {
        return;
    }
    // After kFolderExitDelay the folder is left and the folder hover is reset.
    folderExitTimer_.schedule(scheduler_.main(), kFolderExitDelay, lifetime_.guard([this] {
        exitFolderDuringDrag();
        resetFolderHover(HoverReset::unspecified);
    }));
}

void ArrangingController::exitFolderDuringDrag() {
    if (!isFolderShown() || !drag()) {
        return;
    }
    // The dragged item is taken out of every folder page before the pages are captured. The folder
    // is therefore written without it.
    state_.removeFromAllPages(drag()->item.id());
    // justExitedFolder_ stays true for kFolderHoverCooldown, unless resetDragState clears it
    // sooner.
    justExitedFolder_ = true;
    folderHoverCooldownTimer_.schedule(scheduler_.main(), kFolderHoverCooldown,
                                       lifetime_.guard([this] { justExitedFolder_ = false; }));
    // Read before state_.closeFolder clears the open folder and its pages.
    const QString folderId = openFolderItem().id();
    const Pages folderPages = state_.pages();
    state_.setDragHoverIndex(std::nullopt);
    pageScrollTimer_.cancel();
    // Cancels any close callbacks that are still queued for this folder.
    ++folderPresentationToken_;
    state_.closeFolder();
    view_.showFolder(std::nullopt);
    dismissPanel(std::nullopt, nullptr);
    // Written without the dragged item, and removed when that left it empty.
    writeFolderPages(folderId, folderPages);
    vc_.reloadPages(state_.rootPageIndex(), false);
    state_.setDragSourcePage(std::nullopt);
    vc_.applyGridLayout();
    state_.showDisplayedPage();
    reloadShownGrid();
}

}  // namespace tb
