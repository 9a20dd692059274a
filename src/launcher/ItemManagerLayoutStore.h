#pragma once

#include "launcher/LauncherLayoutStore.h"

#include <memory>

namespace tb {

class RudidiveItemManager;

// The layout store as the launcher uses it, over the application's RudidiveItemManager.
class ItemManagerLayoutStore final : public LauncherLayoutStore {
public:
    explicit ItemManagerLayoutStore(std::shared_ptr<RudidiveItemManager> manager) : manager_(std::move(manager)) {}

    [[nodiscard]] const RudidiveItem::List& rootPages() const override;
    void setRootPages(RudidiveItem::List rootPages) override;
    [[nodiscard]] std::optional<Error> save() override;
    void scheduleAppRescan() override;

private:
    std::shared_ptr<RudidiveItemManager> manager_;
};

}  // namespace tb
