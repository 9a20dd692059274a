// The launcher view model's input handling: keys, pointer presses, and the menus.

#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherView.h"
#include "launcher/LauncherViewController.h"
#include "launcher/SearchMatcher.h"

namespace tb {

// --- keys ------------------------------------------------------------------------------------

void LauncherViewController::keyDown(const KeyEvent& event) {
    if (!isAppeared_) {
        return;  // a hidden launcher has no key window
    }
    // The monitor sees every key first; only the keys it does not consume reach the responder.
    if (keyDownMonitor(event)) {
        return;
    }
    switch (state_.responder()) {
        case Responder::grid:
            keyDownInGrid(event);
            break;
        case Responder::searchField:
            keyDownInSearchField(event);
            break;
        case Responder::folderTitle:
        case Responder::none:
            break;
    }
}

// Returns true when the key is consumed. With the grid focused, Return and left or right are
// always consumed, while up or down are consumed only inside a folder. In the main grid they go on
// to keyDownInGrid, which ignores arrows. Other responders navigate only when items are shown, no
// item drag runs, no command modifiers are held and the folder title is not being edited.
bool LauncherViewController::keyDownMonitor(const KeyEvent& event) {
    using Key = KeyEvent::Key;
    const auto navigate = [this](Key key) {
        switch (key) {
            case Key::left:
                moveSelection(keyboard::Direction::left);
                break;
            case Key::right:
                moveSelection(keyboard::Direction::right);
                break;
            case Key::up:
                moveSelection(keyboard::Direction::up);
                break;
            case Key::down:
                moveSelection(keyboard::Direction::down);
                break;
            default:
                break;
        }
    };
    // Runs before the responder is checked, so a waiting search is applied whichever part has
    // focus, and the Return handling below acts on the fresh results.
    if (event.isReturn()) {
        runWaitingSearchForReturn();
    }
    if (state_.responder() == Responder::grid) {
        if (event.isReturn()) {
            if (const auto selected = state_.selectedIndex()) {
                activateItem(*selected, true);
            }
            return true;
        }
        if (event.key == Key::left || event.key == Key::right) {
            navigate(event.key);
            return true;
        }
        if (event.key == Key::up || event.key == Key::down) {
            if (isShowingFolder()) {
                navigate(event.key);
                return true;
            }
            return false;
        }
    }
    // When any of these fails, the key is not consumed and goes to the responder, so Return in the
    // search field with no items reaches keyDownInSearchField.
    const bool navigationAllowed = !state_.shownItems().empty() && !state_.isDragSessionActive() &&
                                   !event.hasCommandModifiers() && state_.responder() != Responder::folderTitle;
    if (!navigationAllowed) {
        return false;
    }
    if (event.isReturn()) {
        if (const auto selected = state_.selectedIndex()) {
            activateItem(*selected, true);
        }
        return true;
    }
    if (event.isArrow()) {
        navigate(event.key);
        return true;
    }
    return false;
}

// Return typed within the search's short wait: the search runs now, so Return opens the first
// result of what was typed. Otherwise it would open whatever was selected before the last
// keystroke, an item that may not match the text at all.
void LauncherViewController::runWaitingSearchForReturn() {
    // Inside a folder or during an item drag no search is waiting to be run, so Return keeps the
    // current selection.
    if (!searchDebounce_.isPending() || isShowingFolder() || state_.isDragSessionActive()) {
        return;
    }
    searchDebounce_.cancel();
    applySearch(pendingSearchText_);
    // The first result is selected only when results are actually shown; text that ends the search
    // leaves the selection as applySearch left it.
    if (isSearching() && !state_.shownItems().empty()) {
        selectItem(0);
    }
}

void LauncherViewController::keyDownInGrid(const KeyEvent& event) {
    if (event.key == KeyEvent::Key::escape) {
        if (!event.isRepeat) {
            handleEscape();
        }
        return;
    }
    if (event.isArrow()) {
        // Arrows without Control, Option or Command are the key monitor's; with them they do nothing here.
        return;
    }
    // Only plain character keys that keyboard::isSearchInput accepts start a search, which moves
    // the keyboard to the search field.
    if (event.key == KeyEvent::Key::character && !event.hasCommandModifiers() && keyboard::isSearchInput(event.text)) {
        typeIntoSearchField(event.text);
    }
}

void LauncherViewController::keyDownInSearchField(const KeyEvent& event) {
    switch (event.key) {
        case KeyEvent::Key::escape:
            // The field's cancel command; a held key clears or hides only once.
            if (!event.isRepeat) {
                handleEscape();
            }
            break;
        // Return reaches this only when the monitor passed it on, for example with no items shown,
        // and then just keeps the keyboard in the field.
        case KeyEvent::Key::returnKey:
        case KeyEvent::Key::enter:
            focusSearchField();
            break;
        case KeyEvent::Key::character:
            if (!event.hasCommandModifiers() && !event.text.isEmpty()) {
                // The character is appended and sent through the same path as text typed into the
                // field, then the view is handed the new text, because its field never received
                // the key.
                searchFieldTextChanged(state_.searchText() + event.text);
                view_.showSearchText(state_.searchText());
            }
            break;
        default:
            break;
    }
}

void LauncherViewController::typeIntoSearchField(const QString& characters) {
    // An item drag is ended first, because a search replaces the shown items the drag works on.
    endItemDragBeforeSearch();
    setFirstResponder(Responder::searchField);
    state_.setSearchText(state_.searchText() + characters);
    view_.showSearchText(state_.searchText());
    // Inside a folder the text is stored and shown, but no search is scheduled.
    if (!isShowingFolder()) {
        scheduleSearch(state_.searchText());
    }
}

void LauncherViewController::moveSelection(keyboard::Direction direction) {
    // keyboard::moveSelection works from the selection, the shown item count, the row width and
    // the page count, and decides whether to select within the page or to turn it.
    const auto move =
        keyboard::moveSelection(direction, state_.selectedIndex(), static_cast<int>(state_.shownItems().size()),
                                itemsPerRow(), displayedPageCount());
    switch (move.kind) {
        case keyboard::SelectionMove::Kind::none:
            break;
        case keyboard::SelectionMove::Kind::select:
            selectItem(move.index);
            break;
        case keyboard::SelectionMove::Kind::nextPage:
            // The next page starts at its first item and the previous page at its last, so the
            // selection continues from the edge the arrow crossed.
            changePageFromKeyboard(+1, true);
            break;
        case keyboard::SelectionMove::Kind::previousPage:
            changePageFromKeyboard(-1, false);
            break;
    }
}

void LauncherViewController::changePageFromKeyboard(int delta, bool selectFirst) {
    // When the page does not change, the selection is left as it is.
    if (!goToPage(displayedPageIndex() + delta)) {
        return;
    }
    // The choice is made later, against the new page's items. For example, a previous page of 7
    // items selects index 6, and an empty page gives 0 through the max.
    selectLater([this, selectFirst]() -> std::optional<int> {
        const auto count = static_cast<int>(itemsOfDisplayedPage().size());
        return selectFirst ? 0 : std::max(0, count - 1);
    });
}

// --- pointer ---------------------------------------------------------------------------------

std::optional<int> LauncherViewController::itemAtGridPoint(Point location) const {
    // The hit test uses the flow layout at the shown grid's width and is limited to the shown item
    // count.
    const FlowLayoutGeometry geometry(flowLayout_, shownGridWidth());
    return geometry.itemAt(location, static_cast<int>(state_.shownItems().size()));
}

void LauncherViewController::gridMouseDown(Point location) {
    // The grid takes the keyboard before the press is interpreted, so later keys act on the grid.
    focusGrid();
    gridPresses_.mouseDown(location, itemAtGridPoint(location));
}

void LauncherViewController::gridMouseDragged(Point location) {
    gridPresses_.mouseDragged(location);
}

void LauncherViewController::gridMouseUp(Point location) {
    // The item under the release point is looked up afresh and handed over with it.
    gridPresses_.mouseUp(location, itemAtGridPoint(location));
}

void LauncherViewController::rootMouseDown(Point location) {
    const LauncherRootLayout layout = rootLayout();
    if (isShowingFolder()) {
        // The open folder covers the launcher: a press outside its grid closes it.
        if (!layout.folderGrid.contains(location)) {
            closeFolder();
        }
        return;
    }
    // The page dots count as a control only when they are drawn, with two or more pages; a press
    // where hidden dots would sit is a background press.
    const bool pageControlVisible = displayedPageCount() >= 2;
    const bool onControl = layout.searchContainer.contains(location) || layout.menuContainer.contains(location) ||
                           (pageControlVisible && layout.pageControl.contains(location)) ||
                           layout.mainContainer.contains(location);
    backgroundPresses_.mouseDown(location, onControl);
}

void LauncherViewController::rootMouseDragged(Point location) {
    backgroundPresses_.mouseDragged(location);
}

void LauncherViewController::rootMouseUp(Point location) {
    backgroundPresses_.mouseUp(location);
}

void LauncherViewController::backgroundPressPassedOn(Point /*location*/) {
    // A press on a control or inside the grid's area: the control takes it, and the search
    // field keeps the keyboard.
    focusSearchField();
}

// --- menus -----------------------------------------------------------------------------------

void LauncherViewController::showItemMenu(int index) {
    // Opening a menu ends edit mode first, even when the index then turns out to be out of range
    // and no menu opens.
    if (state_.isEditMode()) {
        state_.setEditMode(false);
        stopWiggle();
    }
    if (index < 0 || index >= static_cast<int>(state_.shownItems().size())) {
        return;
    }
    openItemMenu_ = ItemMenu::forItem(index, state_.shownItems()[static_cast<std::size_t>(index)]);
    view_.showItemMenu(*openItemMenu_);
}

void LauncherViewController::chooseItemMenuAction(ItemMenu::Action action) {
    // An action with no open menu, or one the menu does not offer, is ignored. The menu is cleared
    // before acting, and the action uses a copy of its item.
    if (!openItemMenu_ || !openItemMenu_->offers(action)) {
        return;
    }
    const RudidiveItem item = openItemMenu_->item;
    openItemMenu_.reset();
    if (action == ItemMenu::Action::open) {
        // Open on an item that is neither a folder nor an app does nothing.
        if (item.content().isFolder()) {
            openFolder(item);
        } else if (item.content().isApp()) {
            actions_.launchApplication(item.content().appInfo());
        }
    } else if (action == ItemMenu::Action::reveal) {
        actions_.revealApplication(item);
    }
}

void LauncherViewController::chooseSettingsMenuAction(SettingsMenuAction action) {
    // Wraps a hook so that an unset hook runs as a no-op.
    const auto run = [](const std::function<void()>& hook) {
        return [hook] {
            if (hook) {
                hook();
            }
        };
    };
    switch (action) {
        case SettingsMenuAction::settings:
            // These hooks run only after the launcher has hidden, through hideLauncherThen.
            hideLauncherThen(run(hooks_.showSettings));
            break;
        case SettingsMenuAction::help:
            hideLauncherThen(run(hooks_.openHelp));
            break;
        case SettingsMenuAction::checkForUpdates:
            hideLauncherThen(run(hooks_.checkForUpdates));
            break;
        case SettingsMenuAction::quit:
            // Quit starts the hide but does not wait for it: the quit hook runs at once.
            hideLauncher();
            run(hooks_.quit)();
            break;
    }
}

}  // namespace tb
