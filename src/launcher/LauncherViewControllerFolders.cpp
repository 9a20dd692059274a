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
    // With the rearranging logic attached, it alone opens the folder; the minimal path runs only
    // when none is attached.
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

// A non-folder item is ignored. Otherwise the state takes the folder with its pages cut for the
// folder grid, and the grid gets the keyboard. The view is told of the folder before the grid
// layout and items are applied, then the page dots follow.
void LauncherViewController::openFolderMinimal(const RudidiveItem& folder) {
    if (!folder.content().isFolder()) {
        return;
    }
    state_.openFolder(folder, folderPagesFor(itemsOfFolder(folder)));
    setFirstResponder(Responder::grid);
    view_.showFolder(folder);
    applyGridLayout();
    reloadShownGrid();
    updatePageControl();
}

// Does nothing when no folder is shown. The main grid's pages are reloaded at the page index the
// state kept as the root one, and the keyboard goes back to the search field.
void LauncherViewController::closeFolderMinimal() {
    if (!isShowingFolder()) {
        return;
    }
    state_.closeFolder();
    view_.showFolder(std::nullopt);
    reloadPages(state_.rootPageIndex(), false);
    applyGridLayout();
    focusSearchField();
}

void LauncherViewController::refreshOpenFolder() {
    if (arranging_) {
        arranging_->refreshOpenFolder();
        return;
    }
    // Expects a folder to be open, since openFolder() is dereferenced. The folder is looked up
    // again by id in the stored layout; when it is gone, the folder is closed instead of
    // refreshed.
    const auto current = findFolder(store_.rootPages(), state_.openFolder()->folder.id());
    if (!current) {
        closeFolder();
        return;
    }
    state_.updateFolder(*current);
    state_.setPages(folderPagesFor(itemsOfFolder(*current)));
    // The folder may now cut into fewer pages, so the old page index is kept within the new page
    // count.
    state_.setPageIndex(paging::clampPageIndex(state_.pageIndex(), state_.pages().size()));
    // The selection is carried by item id, not index, because the refreshed items may sit in other
    // places.
    reloadGridKeepingSelection(state_.selectedItemId());
    updatePageControl();
}

}  // namespace tb
