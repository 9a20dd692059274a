/*
 * Forwards each LauncherLayoutStore call straight to the shared manager. The subscription held in
 * rootPagesObserver_ turns the manager's rootPagesDidChange notification into rootPagesChanged.
 */
#include "launcher/ItemManagerLayoutStore.h"

#include "base/NotificationCenter.h"
#include "model/RudidiveItemManager.h"

namespace tb {

ItemManagerLayoutStore::ItemManagerLayoutStore(std::shared_ptr<RudidiveItemManager> manager,
                                               NotificationCenter& notifications)
    : manager_(std::move(manager)),
      rootPagesObserver_(notifications.addObserver(RudidiveItemManager::rootPagesDidChange,
                                                   [this](const Notification&) { rootPagesChanged.notify(); })) {}

const RudidiveItem::List& ItemManagerLayoutStore::rootPages() const {
    return manager_->rootPages();
}

void ItemManagerLayoutStore::setRootPages(RudidiveItem::List rootPages) {
    manager_->setRootPages(std::move(rootPages));
}

std::optional<Error> ItemManagerLayoutStore::save() {
    return manager_->save();
}

void ItemManagerLayoutStore::scheduleAppRescan() {
    manager_->scheduleAppRescan();
}

void ItemManagerLayoutStore::holdRescans(bool held) {
    // Maps onto the manager's setRescansHeld.
    manager_->setRescansHeld(held);
}

}  // namespace tb
