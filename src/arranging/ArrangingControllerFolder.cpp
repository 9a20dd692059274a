// The open folder: opening and closing it with its panel steps, writing its pages back to the
// layout, renaming it, and leaving it during a drag.

#include "arranging/ArrangingController.h"

#include "base/Ids.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/Paging.h"
#include "model/LayoutTree.h"

#include <algorithm>

namespace tb {

using namespace layout;

std::optional<Rect> ArrangingController::folderIconRect(const QString& folderId) const {
    if (isFolderShown()) {
        return std::nullopt;
    }
    const auto index = indexOfId(vc_.filteredItems_, folderId);
    if (!index) {
        return std::nullopt;
    }
    const Rect grid = vc_.rootLayout().mainGrid;
    return frameOfItem(*index).offsetBy(grid.origin.x, grid.origin.y);
}

// --- panel steps -------------------------------------------------------------------------------

void ArrangingController::presentPanel(std::optional<Rect> source) {
    const int token = ++animationToken_;
    panelView_.showFolderPanelStep(FolderPanelView::Step::present, source);
    scheduler_.main().asyncAfter(kHeaderInDelay, lifetime_.guard([this, token] {
        if (token == animationToken_ && isFolderShown()) {
            panelView_.showFolderPanelStep(FolderPanelView::Step::headerIn, std::nullopt);
        }
    }));
    scheduler_.main().asyncAfter(kGridInDelay, lifetime_.guard([this, token] {
        if (token == animationToken_) {
            panelView_.showFolderPanelStep(FolderPanelView::Step::gridIn, std::nullopt);
        }
    }));
}

void ArrangingController::dismissPanel(std::optional<Rect> target, std::function<void()> completion) {
    const int token = ++animationToken_;
    panelView_.showFolderPanelStep(FolderPanelView::Step::dismiss, target);
    scheduler_.main().asyncAfter(kPanelShrinkDelay + kPanelShrink,
                                 lifetime_.guard([this, token, completion = std::move(completion)] {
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
    if (isFolderShown() || !folder.content().isFolder()) {
        return;
    }
    ++folderPresentationToken_;
    const std::optional<Rect> source = folderIconRect(folder.id());
    vc_.activeFolder_ = folder;
    activeFolderPages_ = folder.children();
    vc_.rootPageIndexBackup_ = vc_.currentPageIndex_;
    currentHoverIndex_ = -1;
    hasPlaceholder_ = false;
    pageScrollTimer_.cancel();
    panelView_.showFolderTitle(shownFolderTitle(folder));
    vc_.view_.showFolder(vc_.activeFolder_);
    presentPanel(source);
    vc_.pages_ = vc_.folderPagesFor(itemsOfFolder(folder));
    vc_.searchIndex_.reset();
    vc_.currentPageIndex_ = 0;
    vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
    vc_.updatePageControl();
    vc_.applyGridLayout();
    reloadShownGrid();
    vc_.setFirstResponder(LauncherViewController::Responder::grid);
    if (!vc_.filteredItems_.empty()) {
        vc_.selectItem(0);
    }
}

void ArrangingController::leaveFolderView() {
    vc_.activeFolder_.reset();
    activeFolderPages_.clear();
    vc_.view_.showFolder(std::nullopt);
    dismissPanel(std::nullopt, nullptr);
    vc_.reloadPages(vc_.rootPageIndexBackup_, false);
    vc_.applyGridLayout();
    reloadShownGrid();
}

void ArrangingController::closeFolder() {
    if (!isFolderShown()) {
        return;
    }
    const int token = ++folderPresentationToken_;
    const QString folderId = vc_.activeFolder_->id();
    // An item carried in from elsewhere that is still being dragged stays in this folder, where
    // its placeholder stood; closing must not drop it.
    std::optional<RudidiveItem> carried;
    if (draggedItem_ && dragSourcePageIndex_ && *dragSourcePageIndex_ < 0) {
        carried = draggedItem_;
        const int current = vc_.currentPageIndex_;
        if (current >= 0 && current < static_cast<int>(vc_.pages_.size())) {
            for (auto& page : vc_.pages_) {
                removeAllIds(page, carried->id());
            }
            auto& page = vc_.pages_[static_cast<std::size_t>(current)];
            const auto placeholder = std::find_if(page.begin(), page.end(), isPlaceholder);
            auto& shown = vc_.filteredItems_;
            const auto shownPlaceholder = std::find_if(shown.begin(), shown.end(), isPlaceholder);
            if (shownPlaceholder != shown.end()) {
                *shownPlaceholder = *carried;
                page = withoutPlaceholders(shown);
            } else if (placeholder != page.end()) {
                *placeholder = *carried;
            } else {
                page.push_back(*carried);
            }
        }
    }
    commitFolder(*vc_.activeFolder_, std::nullopt);
    vc_.activeFolder_.reset();
    activeFolderPages_.clear();
    draggedIndex_.reset();
    draggedItem_.reset();
    dragSourcePageIndex_.reset();
    hasPlaceholder_ = false;
    dragFromMainView_ = false;
    setDragFlags(false, isDragSessionActive_);
    currentHoverIndex_ = -1;
    pageScrollTimer_.cancel();
    folderExitTimer_.cancel();
    vc_.view_.showFolder(std::nullopt);
    vc_.reloadPages(vc_.rootPageIndexBackup_, false);
    if (carried && !containsId(vc_.store_.rootPages(), carried->id())) {
        // The folder vanished from the layout meanwhile: the item goes to the shown root page.
        auto& page = vc_.pages_[static_cast<std::size_t>(vc_.currentPageIndex_)];
        page.push_back(*carried);
        commitPages();
    }
    vc_.applyGridLayout();
    vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
    reloadShownGrid();
    vc_.focusSearchField();
    if (indexOfId(vc_.filteredItems_, folderId)) {
        scheduler_.main().async(lifetime_.guard([this, token, folderId] {
            if (token != folderPresentationToken_) {
                return;
            }
            dismissPanel(folderIconRect(folderId), [this, token, folderId] {
                const auto at = indexOfId(vc_.filteredItems_, folderId);
                if (token == folderPresentationToken_ && at) {
                    vc_.selectItem(*at);
                }
            });
        }));
    } else {
        dismissPanel(std::nullopt, nullptr);
    }
}

void ArrangingController::refreshOpenFolder() {
    if (!isFolderShown()) {
        return;
    }
    const auto selectedId = vc_.selectedItemId();
    const std::optional<RudidiveItem> stored = findFolder(vc_.store_.rootPages(), vc_.activeFolder_->id());
    if (!stored) {
        closeFolder();
        return;
    }
    vc_.activeFolder_ = stored;
    activeFolderPages_ = stored->children();
    vc_.pages_ = vc_.folderPagesFor(itemsOfFolder(*stored));
    vc_.searchIndex_.reset();
    vc_.currentPageIndex_ = paging::clampPageIndex(vc_.currentPageIndex_, vc_.pages_.size());
    currentHoverIndex_ = -1;
    hasPlaceholder_ = false;
    panelView_.showFolderTitle(shownFolderTitle(*stored));
    vc_.updatePageControl();
    vc_.reloadGridKeepingSelection(selectedId);
    showHiddenSourceCell();
}

// --- writing the folder ------------------------------------------------------------------------

RudidiveItem::List ArrangingController::folderPageItems(const QString& folderId, const Pages& pages,
                                                        bool freshIds) const {
    RudidiveItem::List items;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        RudidiveItem::List entries = withoutPlaceholders(pages[k]);
        // Folders never hold folders; such an entry cannot come from a drag (they are refused),
        // and empty pages are never stored.
        if (entries.empty()) {
            continue;
        }
        if (freshIds) {
            items.push_back(RudidiveItem::makePage(newUuidString(), std::nullopt, std::move(entries)));
            continue;
        }
        QString id = folderPageId(folderId, k);
        std::optional<QString> title;
        if (k < activeFolderPages_.size()) {
            id = activeFolderPages_[k].id();
            title = activeFolderPages_[k].title();
        }
        if (!title) {
            title = pageTitle(k);
        }
        items.push_back(RudidiveItem::makePage(id, title, std::move(entries)));
    }
    return items;
}

void ArrangingController::replaceFolderInStore(const QString& folderId,
                                               const std::optional<RudidiveItem>& replacement) {
    const RudidiveItem::List& roots = vc_.store_.rootPages();
    if (!findFolder(roots, folderId)) {
        return;
    }
    auto edited = replacement ? replaceById(roots, folderId, *replacement) : removeById(roots, folderId);
    if (edited) {
        vc_.store_.setRootPages(std::move(*edited));
        vc_.scheduleSave();
    }
}

void ArrangingController::commitFolder(const RudidiveItem& folder, const std::optional<Pages>& pages) {
    const Pages cut = pages ? *pages : vc_.folderPagesFor(flatten(vc_.pages_));
    RudidiveItem::List pageItems = folderPageItems(folder.id(), cut, false);
    activeFolderPages_ = pageItems;
    const auto stored = findFolder(vc_.store_.rootPages(), folder.id());
    if (!stored) {
        return;
    }
    if (pageItems.empty()) {
        replaceFolderInStore(folder.id(), std::nullopt);
        return;
    }
    const std::optional<QString> title = stored->title() ? stored->title() : folder.title();
    replaceFolderInStore(folder.id(), RudidiveItem::makeFolder(folder.id(), title, std::move(pageItems)));
}

void ArrangingController::writeFolderPages(const QString& folderId, const Pages& pages) {
    const auto stored = findFolder(vc_.store_.rootPages(), folderId);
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
    auto stored = findFolder(vc_.store_.rootPages(), folderId);
    if (!stored) {
        return;
    }
    stored->setTitle(title);
    replaceFolderInStore(folderId, stored);
}

void ArrangingController::folderTitleEditingEnded(const QString& text) {
    if (!isFolderShown()) {
        return;
    }
    const QString title = text.trimmed();
    if (title.isEmpty()) {
        panelView_.showFolderTitle(shownFolderTitle(*vc_.activeFolder_));
        return;
    }
    if (vc_.activeFolder_->title() && *vc_.activeFolder_->title() == title) {
        return;
    }
    renameFolder(vc_.activeFolder_->id(), title);
    vc_.activeFolder_->setTitle(title);
}

void ArrangingController::folderTitleEditingCancelled() {
    if (!isFolderShown()) {
        return;
    }
    panelView_.showFolderTitle(shownFolderTitle(*vc_.activeFolder_));
    vc_.focusGrid();
}

// --- leaving the folder during a drag ----------------------------------------------------------

void ArrangingController::dragExitedFolderGrid() {
    if (!isFolderShown() || !draggedItem_ || folderExitTimer_.isPending()) {
        return;
    }
    folderExitTimer_.schedule(scheduler_.main(), kFolderExitDelay, lifetime_.guard([this] {
        exitFolderDuringDrag();
        resetFolderHover(HoverReset::unspecified);
    }));
}

void ArrangingController::exitFolderDuringDrag() {
    if (!isFolderShown() || !draggedItem_) {
        return;
    }
    for (auto& page : vc_.pages_) {
        removeAllIds(page, draggedItem_->id());
    }
    justExitedFolder_ = true;
    folderHoverCooldownTimer_.schedule(scheduler_.main(), kFolderHoverCooldown,
                                       lifetime_.guard([this] { justExitedFolder_ = false; }));
    const QString folderId = vc_.activeFolder_->id();
    const Pages folderPages = vc_.pages_;
    hasPlaceholder_ = false;
    currentHoverIndex_ = -1;
    pageScrollTimer_.cancel();
    ++folderPresentationToken_;
    vc_.activeFolder_.reset();
    activeFolderPages_.clear();
    vc_.view_.showFolder(std::nullopt);
    dismissPanel(std::nullopt, nullptr);
    // Written without the dragged item, and removed when that left it empty.
    writeFolderPages(folderId, folderPages);
    vc_.reloadPages(vc_.rootPageIndexBackup_, false);
    dragSourcePageIndex_ = -1;
    vc_.applyGridLayout();
    vc_.filteredItems_ = vc_.itemsOfDisplayedPage();
    reloadShownGrid();
}

}  // namespace tb
