#pragma once

#include "model/RudidiveItem.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tb::layout {

// Pure edits and queries on the layout tree. Nothing here changes its arguments' items in place
// except the list helpers that take a list by reference; every tree edit returns a new tree.

// The item lists of consecutive pages, as the launcher's grids cut them.
using Pages = std::vector<RudidiveItem::List>;

// The drop placeholder: wherever an item has this id it is a placeholder, whatever its content.
inline const QString kPlaceholderId = QStringLiteral("placeholder");
// Shown for a folder whose title is missing or empty.
inline const QString kUntitledFolderTitle = QStringLiteral("Folder");

[[nodiscard]] bool isPlaceholder(const RudidiveItem& item);
[[nodiscard]] RudidiveItem makePlaceholder();
[[nodiscard]] RudidiveItem::List withoutPlaceholders(const RudidiveItem::List& items);

// --- the whole tree ------------------------------------------------------------------------------
// Visits every item depth-first, in order (an item, then its children), without recursion, so a
// deep tree from an outside file cannot exhaust the stack. `visit` returns false to stop there;
// the item it stopped at, if any.
template <typename Visit>
const RudidiveItem* visitDepthFirst(const RudidiveItem::List& list, Visit&& visit) {
    std::vector<std::pair<const RudidiveItem::List*, std::size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        auto& [items, next] = stack.back();
        if (next == items->size()) {
            stack.pop_back();
            continue;
        }
        const RudidiveItem& item = (*items)[next++];
        if (!visit(item)) {
            return &item;
        }
        if (!item.children().empty()) {
            stack.emplace_back(&item.children(), 0);
        }
    }
    return nullptr;
}

// --- one list ------------------------------------------------------------------------------------
[[nodiscard]] std::optional<int> indexOfId(const RudidiveItem::List& items, const QString& id);
// Removes the first item with this id; true when there was one.
bool removeFirstId(RudidiveItem::List& items, const QString& id);
// Removes every item with this id; how many went.
int removeAllIds(RudidiveItem::List& items, const QString& id);

// --- pages ---------------------------------------------------------------------------------------
// All items of the pages, page after page.
[[nodiscard]] RudidiveItem::List flatten(const Pages& pages);
// The items of each page child of a page list (a folder's pages, or the root list).
[[nodiscard]] Pages pageItems(const RudidiveItem::List& pageNodes);
// All items of a folder, page after page.
[[nodiscard]] RudidiveItem::List itemsOfFolder(const RudidiveItem& folder);

// Ids and titles given to pages that have none stored: a root page "page-K", a folder's page
// "FOLDER-page-K", both titled "Page K+1" (K counts from 0).
[[nodiscard]] QString rootPageId(std::size_t index);
[[nodiscard]] QString folderPageId(const QString& folderId, std::size_t index);
[[nodiscard]] QString pageTitle(std::size_t index);
// A folder's title as the launcher shows it.
[[nodiscard]] QString shownFolderTitle(const RudidiveItem& folder);

// --- the whole tree (descending through pages' items and folders' pages) -------------------------
// The first item with this id, at any depth; null when there is none.
[[nodiscard]] const RudidiveItem* findById(const RudidiveItem::List& tree, const QString& id);
[[nodiscard]] bool containsId(const RudidiveItem::List& tree, const QString& id);
// The first folder with this id, at any depth.
[[nodiscard]] std::optional<RudidiveItem> findFolder(const RudidiveItem::List& tree, const QString& id);
// The tree with the first item of this id replaced; none when there is no such item.
[[nodiscard]] std::optional<RudidiveItem::List> replaceById(const RudidiveItem::List& tree, const QString& id,
                                                            const RudidiveItem& replacement);
// The tree without the first item of this id; a page that this leaves empty goes too, since
// empty pages are never stored. None when there is no such item.
[[nodiscard]] std::optional<RudidiveItem::List> removeById(const RudidiveItem::List& tree, const QString& id);

}  // namespace tb::layout
