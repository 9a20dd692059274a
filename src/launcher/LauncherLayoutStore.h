#pragma once

#include "base/Result.h"
#include "base/Signal.h"
#include "model/RudidiveItem.h"

#include <optional>

namespace tb {

// The launcher's view of the layout store: it reads the root pages, hands complete new root
// lists back, saves, and asks for application rescans. Both signals arrive on the main queue.
class LauncherLayoutStore {
public:
    virtual ~LauncherLayoutStore() = default;
    [[nodiscard]] virtual const RudidiveItem::List& rootPages() const = 0;
    virtual void setRootPages(RudidiveItem::List rootPages) = 0;
    // Writes the layout; the failure, or nothing.
    [[nodiscard]] virtual std::optional<Error> save() = 0;
    virtual void scheduleAppRescan() = 0;
    // While an item is carried it is on no page, so a rescan merged then would add it a second
    // time. Held, a rescan that finishes waits and is merged when the hold ends.
    virtual void holdRescans(bool held) = 0;

    // After every replacement of the root pages, by anyone (a drop, a merged rescan, an import).
    Signal<> rootPagesChanged;
    // Sent by whoever reset or re-imported the layout: the launcher returns to its first page.
    Signal<> layoutReset;
};

}  // namespace tb
