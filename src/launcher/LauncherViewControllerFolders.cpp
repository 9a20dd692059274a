// Opening and closing folders: handed to the rearranging logic when one is attached, else the
// minimal behaviour of the view model alone.

#include "launcher/LauncherLayoutStore.h"
#include "launcher/LauncherView.h"
#include "launcher/LauncherViewController.h"
#include "launcher/Paging.h"
#include "model/LayoutTree.h"

namespace tb {
using namespace layout;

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
    pages_ = folderPagesFor(itemsOfFolder(folder));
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
    const auto current = findFolder(store_.rootPages(), activeFolder_->id());
    if (!current) {
        closeFolder();
        return;
    }
    activeFolder_ = *current;
    pages_ = folderPagesFor(itemsOfFolder(*current));
    searchIndex_.reset();
    currentPageIndex_ = paging::clampPageIndex(currentPageIndex_, pages_.size());
    reloadGridKeepingSelection(selectedItemId());
    updatePageControl();
}

}  // namespace tb
