/*
 * Free helpers over item lists: finding, removing and counting items by id, recognising and
 * filtering placeholders, flattening pages, searching a tree for an id, and gathering a folder's
 * items. They keep no state. The editing helpers change the given list in place and report what
 * they removed, while the others return new lists.
 */
#include "arranging/ArrangingItems.h"

#include <algorithm>

namespace tb::arranging {

// Returns the position of the first match, or -1 when the id is absent.
int indexOfId(const RudidiveItem::List& items, const QString& id) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id() == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Removes only the first match and returns false when there is none.
bool removeFirstId(RudidiveItem::List& items, const QString& id) {
    const int index = indexOfId(items, id);
    if (index < 0) {
        return false;
    }
    items.erase(items.begin() + index);
    return true;
}

// Returns how many items were removed, or 0 if none matched.
int removeAllIds(RudidiveItem::List& items, const QString& id) {
    const auto before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [&id](const RudidiveItem& item) { return item.id() == id; }),
                items.end());
    return static_cast<int>(before - items.size());
}

// A placeholder is recognised only by its id string.
bool isPlaceholderItem(const RudidiveItem& item) {
    return item.id() == QStringLiteral("placeholder");
}

// Keeps the remaining items in their order.
RudidiveItem::List withoutPlaceholderItems(const RudidiveItem::List& items) {
    RudidiveItem::List result;
    result.reserve(items.size());
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const RudidiveItem& item) { return !isPlaceholderItem(item); });
    return result;
}

RudidiveItem::List concatenatedPages(const Pages& pages) {
    RudidiveItem::List all;
    for (const auto& page : pages) {
        all.insert(all.end(), page.begin(), page.end());
    }
    return all;
}

// Searches depth-first through children at any depth.
bool treeContainsId(const RudidiveItem::List& items, const QString& id) {
    return std::any_of(items.begin(), items.end(), [&id](const RudidiveItem& item) {
        return item.id() == id || treeContainsId(item.children(), id);
    });
}

// Only children whose content is a page contribute; their items are joined page by page. Children
// that are not pages are skipped.
RudidiveItem::List itemsOfFolder(const RudidiveItem& folder) {
    RudidiveItem::List items;
    for (const RudidiveItem& page : folder.children()) {
        if (page.content().isPage()) {
            items.insert(items.end(), page.children().begin(), page.children().end());
        }
    }
    return items;
}

}  // namespace tb::arranging
