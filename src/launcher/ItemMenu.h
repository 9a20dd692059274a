#pragma once

#include "model/RudidiveItem.h"

#include <QString>

#include <vector>

namespace tb {

// The small menu an item's menu button opens in edit mode: "Open" for every item, and for an
// application also a separator and "Reveal in Finder".
struct ItemMenu {
    enum class Action { open, separator, reveal };
    struct Entry {
        Action action;
        QString title;
    };

    int index = 0;  // of the item on the displayed page
    RudidiveItem item;
    std::vector<Entry> entries;

    [[nodiscard]] static ItemMenu forItem(int index, const RudidiveItem& item);
    [[nodiscard]] bool offers(Action action) const;
};

}  // namespace tb
