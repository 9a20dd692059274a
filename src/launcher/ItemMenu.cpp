/*
 * Builds the entries of an item's menu and answers whether an action is on offer.
 */
#include "launcher/ItemMenu.h"

#include <QCoreApplication>

#include <algorithm>

namespace tb {

ItemMenu ItemMenu::forItem(int index, const RudidiveItem& item) {
    ItemMenu menu{index, item, {}};
    // Titles are translated in the "ItemMenu" context.
    menu.entries.push_back({Action::open, QCoreApplication::translate("ItemMenu", "Open")});
    if (item.content().isApp()) {
        menu.entries.push_back({Action::separator, {}});
        menu.entries.push_back({Action::reveal, QCoreApplication::translate("ItemMenu", "Reveal in Finder")});
    }
    return menu;
}

bool ItemMenu::offers(Action action) const {
    // A separator is never offered, even when it is among the entries.
    return action != Action::separator &&
           std::any_of(entries.begin(), entries.end(), [action](const Entry& entry) { return entry.action == action; });
}

}  // namespace tb
