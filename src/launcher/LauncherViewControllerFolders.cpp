// Opening and closing folders: handed to the rearranging logic when one is attached, else the
// minimal behaviour of the view model alone.

#include "launcher/LauncherLayoutStore.h"
#include "launcher/LauncherView.h"
#include "launcher/LauncherViewController.h"
#include "launcher/Paging.h"

namespace tb {
namespace {

const RudidiveItem* findItem(const RudidiveItem::List& items, const QString& id) {
    for (const RudidiveItem& item : items) {
        if (item.id() == id) {
            return &item;
        }
        if (const RudidiveItem* found = findItem(item.children(), id)) {
            return found;
        }
    }
    return nullptr;
}

RudidiveItem::List folderItems(const RudidiveItem& folder) {
    RudidiveItem::List items;
    for (const RudidiveItem& page : folder.children()) {
        items.insert(items.end(), page.children().begin(), page.children().end());
    }
    return items;
}

}  // namespace

// --- folders ---------------------------------------------------------------------------------

void LauncherViewController::openFolder(const RudidiveItem& folder) {
    if (arranging_) {
        arranging_->openFolder(folder);
    } else {
        openFolderMinimal(folder);
    }
}

void LauncherViewController::closeFolder() {
    if (arranging_) {
        arranging_->closeFolder();
    } else {
        closeFolderMinimal();
    }
}

void LauncherViewController::openFolderMinimal(const RudidiveItem& folder) {
    if (!folder.content().isFolder()) {
        return;
    }
    if (!isShowingFolder()) {
        rootPageIndexBackup_ = currentPageIndex_;
    }
    activeFolder_ = folder;
    pages_ = folderPagesFor(folderItems(folder));
    searchIndex_.reset();
    currentPageIndex_ = 0;
    setFirstResponder(Responder::grid);
    view_.showFolder(activeFolder_);
    applyGridLayout();
    reloadShownGrid();
    updatePageControl();
}

void LauncherViewController::closeFolderMinimal() {
    if (!isShowingFolder()) {
        return;
    }
    activeFolder_.reset();
    view_.showFolder(std::nullopt);
    reloadPages(rootPageIndexBackup_, false);
    applyGridLayout();
    focusSearchField();
}

void LauncherViewController::refreshOpenFolder() {
    if (arranging_) {
        arranging_->refreshOpenFolder();
        return;
    }
    const RudidiveItem* current = findItem(store_.rootPages(), activeFolder_->id());
    if (!current || !current->content().isFolder()) {
        closeFolder();
        return;
    }
    activeFolder_ = *current;
    pages_ = folderPagesFor(folderItems(*current));
    searchIndex_.reset();
    currentPageIndex_ = paging::clampPageIndex(currentPageIndex_, pages_.size());
    reloadGridKeepingSelection(selectedItemId());
    updatePageControl();
}

}  // namespace tb
