#pragma once

#include "base/Subscription.h"
#include "launcher/LauncherLayoutStore.h"

#include <memory>

namespace tb {

class NotificationCenter;
class RudidiveItemManager;

// The layout store as the launcher uses it, over the application's RudidiveItemManager: the
// manager's change notification becomes `rootPagesChanged`.
class ItemManagerLayoutStore final : public LauncherLayoutStore {
public:
    ItemManagerLayoutStore(std::shared_ptr<RudidiveItemManager> manager, NotificationCenter& notifications);

    [[nodiscard]] const RudidiveItem::List& rootPages() const override;
    void setRootPages(RudidiveItem::List rootPages) override;
    [[nodiscard]] std::optional<Error> save() override;
    void scheduleAppRescan() override;
    void holdRescans(bool held) override;

private:
    std::shared_ptr<RudidiveItemManager> manager_;
    Subscription rootPagesObserver_;
};

}  // namespace tb
