#pragma once

#include "model/RudidiveItem.h"

#include <QString>

#include <vector>

namespace tb::arranging {

// Small list operations on layout items by id, shared by the rearranging code.
using Pages = std::vector<RudidiveItem::List>;

[[nodiscard]] int indexOfId(const RudidiveItem::List& items, const QString& id);
// Removes the first item with this id; true when there was one.
bool removeFirstId(RudidiveItem::List& items, const QString& id);
// Removes every item with this id; how many went.
int removeAllIds(RudidiveItem::List& items, const QString& id);
[[nodiscard]] bool isPlaceholderItem(const RudidiveItem& item);
[[nodiscard]] RudidiveItem::List withoutPlaceholderItems(const RudidiveItem::List& items);
[[nodiscard]] RudidiveItem::List concatenatedPages(const Pages& pages);
// Every item in the tree with this id, at any depth.
[[nodiscard]] bool treeContainsId(const RudidiveItem::List& items, const QString& id);
// All applications of a folder, page after page.
[[nodiscard]] RudidiveItem::List itemsOfFolder(const RudidiveItem& folder);

}  // namespace tb::arranging
