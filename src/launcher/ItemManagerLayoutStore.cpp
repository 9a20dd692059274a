#include "launcher/ItemManagerLayoutStore.h"

#include "model/RudidiveItemManager.h"

namespace tb {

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

}  // namespace tb
