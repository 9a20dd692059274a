#include "app/LauncherSession.h"

#include "base/Scheduler.h"
#include "launcher/ItemManagerLayoutStore.h"
#include "launcher/LauncherView.h"

namespace tb {

LauncherSession::LauncherSession(Environment environment, std::shared_ptr<RudidiveItemManager> layout,
                                 NotificationCenter& notifications)
    : LauncherSession(std::move(environment),
                      std::make_unique<ItemManagerLayoutStore>(std::move(layout), notifications), nullptr) {}

LauncherSession::LauncherSession(Environment environment, LauncherLayoutStore& store)
    : LauncherSession(std::move(environment), nullptr, &store) {}

LauncherSession::LauncherSession(Environment environment, std::unique_ptr<LauncherLayoutStore> owned,
                                 LauncherLayoutStore* external)
    : ownedStore_(std::move(owned)),
      store_(external ? *external : *ownedStore_),
      window_(environment.window),
      monitor_(environment.workspace),
      // Called only once everything is built: an item is opened from input.
      actions_(environment.workspace, environment.scheduler.main(), environment.print,
               [this] { launcher_.hideLauncher(); }),
      launcher_(state_, store_, environment.settings, environment.scheduler, environment.workspace, environment.swipes,
                environment.view, hooksWithHide(std::move(environment.hooks)), actions_, std::move(environment.print)),
      arranging_(launcher_, state_, store_, environment.workspace, environment.view, environment.view, environment.view,
                 environment.scheduler),
      windowController_(environment.window, *this, environment.settings, environment.workspace, monitor_,
                        environment.scheduler.main()) {}

LauncherSession::~LauncherSession() = default;

LauncherViewController::AppHooks LauncherSession::hooksWithHide(LauncherViewController::AppHooks hooks) {
    if (!hooks.hideLauncher) {
        // Called only once everything is built: a hide request comes from input or a timer.
        hooks.hideLauncher = [this] { hideLauncherAnimated(); };
    }
    return hooks;
}

void LauncherSession::loadView() {
    launcher_.viewDidLoad();
}

void LauncherSession::toggleLauncher() {
    if (window_.isVisible()) {
        hideLauncherAnimated();  // does nothing while a hide runs
    } else {
        windowController_.showWindow();
    }
}

void LauncherSession::hideLauncherAnimated() {
    // A drag never outlives the window it runs in: its item goes back before the zoom-out.
    cancelItemDrag();
    windowController_.hideWithAnimation();
}

void LauncherSession::contentWillDisappear() {
    cancelItemDrag();
    launcher_.viewWillDisappear();
}

// --- raw input ---------------------------------------------------------------------------------

void LauncherSession::gridPointerPressed(PointerEvent event) {
    lastDragLocation_.reset();
    launcher_.gridMouseDown(event.location);
    pendingItemPress_.reset();
    if (const auto item = launcher_.itemAtGridPoint(event.location)) {
        pendingItemPress_ = GridPress{*item, event.location};
    }
}

void LauncherSession::gridPointerDragged(PointerEvent event) {
    if (state_.isDragSessionActive()) {
        itemDragMoved(event.location);
        return;
    }
    launcher_.gridMouseDragged(event.location);
    startItemDragIfMoved(event.location);
}

void LauncherSession::startItemDragIfMoved(Point location) {
    if (!pendingItemPress_ || distance(location, pendingItemPress_->start) <= itemDragDistance_) {
        return;
    }
    const int item = pendingItemPress_->item;
    pendingItemPress_.reset();
    // While searching no drag starts: the press stays the grid's, and its release clicks nothing.
    if (arranging_.canDragItems() && arranging_.pasteboardWriterForItem(item)) {
        arranging_.draggingSessionWillBegin();
    }
}

void LauncherSession::gridPointerReleased(PointerEvent event) {
    pendingItemPress_.reset();
    if (!state_.isDragSessionActive()) {
        launcher_.gridMouseUp(event.location);
        return;
    }
    itemDragDropped(event.location);
}

bool LauncherSession::itemDragMoved(Point location) {
    lastDragLocation_ = location;
    return arranging_.validateDrop(location);
}

void LauncherSession::itemDragRested(Point location) {
    if (!state_.isDragSessionActive()) {
        return;
    }
    lastDragLocation_ = location;
    arranging_.revalidateDrop(location);
}

bool LauncherSession::itemDragDropped(Point location) {
    const bool accepted = arranging_.acceptDrop(location);
    arranging_.draggingSessionEnded(location, accepted);
    lastDragLocation_.reset();
    return accepted;
}

void LauncherSession::itemDragEndedOutside() {
    pendingItemPress_.reset();
    arranging_.draggingSessionEnded(lastDragLocation_, false);
    lastDragLocation_.reset();
}

void LauncherSession::cancelItemDrag() {
    pendingItemPress_.reset();
    lastDragLocation_.reset();
    // Ends as a drag released nowhere: the whole session is over, not only the item's part, so
    // the button's later release is a plain release that drops and opens nothing.
    if (state_.drag() || state_.isDragSessionActive()) {
        arranging_.draggingSessionEnded(std::nullopt, false);
    }
}

void LauncherSession::itemDragExitedFolderGrid() {
    arranging_.dragExitedFolderGrid();
}

void LauncherSession::backgroundPointerPressed(PointerEvent event) {
    launcher_.rootMouseDown(event.location);
}

void LauncherSession::backgroundPointerDragged(PointerEvent event) {
    launcher_.rootMouseDragged(event.location);
}

void LauncherSession::backgroundPointerReleased(PointerEvent event) {
    launcher_.rootMouseUp(event.location);
}

bool LauncherSession::scrollWheel(const ScrollEvent& event) {
    return launcher_.scrollWheel(event);
}

void LauncherSession::keyDown(const KeyEvent& event) {
    if (event.key == KeyEvent::Key::escape && state_.drag()) {
        // Escape during a drag takes back the drag only; a second one goes on as usual.
        cancelItemDrag();
        return;
    }
    launcher_.keyDown(event);
}

void LauncherSession::modifierFlagsChanged(bool optionHeld) {
    launcher_.modifierFlagsChanged(optionHeld);
}

}  // namespace tb
