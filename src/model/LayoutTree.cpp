/*
 * Implements the list helpers, the page naming and the tree searches and edits declared in the
 * header, over trees of RudidiveItem whose children lists are reached through children(). Every
 * search is pre-order: an item is tested before its children, and an earlier sibling's whole
 * subtree before a later sibling, so the first match in that order wins. The tree edits copy the
 * whole list, then change the copy through editFirst, which rebuilds only the items on the path to
 * the target. The caller's tree stays as it was.
 */
#include "model/LayoutTree.h"

#include <algorithm>

namespace tb::layout {

bool isPlaceholder(const RudidiveItem& item) {
    return item.id() == kPlaceholderId;
}

RudidiveItem makePlaceholder() {
    return RudidiveItem(kPlaceholderId, std::nullopt, RudidiveItem::Content::placeholder());
}

RudidiveItem::List withoutPlaceholders(const RudidiveItem::List& items) {
    RudidiveItem::List result;
    result.reserve(items.size());
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const RudidiveItem& item) { return !isPlaceholder(item); });
    return result;
}

// A linear scan from the front, so with duplicate ids the lowest index is returned.
std::optional<int> indexOfId(const RudidiveItem::List& items, const QString& id) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id() == id) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

bool removeFirstId(RudidiveItem::List& items, const QString& id) {
    const auto index = indexOfId(items, id);
    if (!index) {
        return false;
    }
    items.erase(items.begin() + *index);
    return true;
}

// std::erase_if returns how many elements it removed; that count is narrowed to int.
int removeAllIds(RudidiveItem::List& items, const QString& id) {
    return static_cast<int>(std::erase_if(items, [&id](const RudidiveItem& item) { return item.id() == id; }));
}

// Pages {[a, b], [], [c]} give [a, b, c]; an empty page adds nothing.
RudidiveItem::List flatten(const Pages& pages) {
    RudidiveItem::List all;
    for (const auto& page : pages) {
        all.insert(all.end(), page.begin(), page.end());
    }
    return all;
}

// Children that are not pages are skipped, so an index into the result need not match the node's
// position in pageNodes.
Pages pageItems(const RudidiveItem::List& pageNodes) {
    Pages pages;
    for (const RudidiveItem& page : pageNodes) {
        if (page.content().isPage()) {
            pages.push_back(page.children());
        }
    }
    return pages;
}

RudidiveItem::List itemsOfFolder(const RudidiveItem& folder) {
    return flatten(pageItems(folder.children()));
}

// Index 0 gives "page-0" here, folderPageId("f", 2) gives "f-page-2", and pageTitle(0) gives "Page
// 1".
QString rootPageId(std::size_t index) {
    return QStringLiteral("page-") + QString::number(index);
}

QString folderPageId(const QString& folderId, std::size_t index) {
    return folderId + QStringLiteral("-page-") + QString::number(index);
}

QString pageTitle(std::size_t index) {
    return QStringLiteral("Page ") + QString::number(index + 1);
}

QString shownFolderTitle(const RudidiveItem& folder) {
    return folder.title() && !folder.title()->isEmpty() ? *folder.title() : kUntitledFolderTitle;
}

// Recursive pre-order search. The returned pointer points into `tree` and is valid only while that
// list is unchanged.
const RudidiveItem* findById(const RudidiveItem::List& tree, const QString& id) {
    for (const RudidiveItem& item : tree) {
        if (item.id() == id) {
            return &item;
        }
        if (const RudidiveItem* found = findById(item.children(), id)) {
            return found;
        }
    }
    return nullptr;
}

bool containsId(const RudidiveItem::List& tree, const QString& id) {
    return findById(tree, id) != nullptr;
}

namespace {

// The first folder with this id in pre-order, unlike findById which stops at any kind.
const RudidiveItem* findFolderNode(const RudidiveItem::List& tree, const QString& id) {
    for (const RudidiveItem& item : tree) {
        // An item with the right id but another kind does not end the search; its children are
        // still searched.
        if (item.id() == id && item.content().isFolder()) {
            return &item;
        }
        if (const RudidiveItem* found = findFolderNode(item.children(), id)) {
            return found;
        }
    }
    return nullptr;
}

// Edits the first item with this id; `replacement` none removes it. False when not found.
bool editFirst(RudidiveItem::List& items, const QString& id, const std::optional<RudidiveItem>& replacement) {
    // Changes only the first item with the id, searched in the same order as findById.
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->id() == id) {
            if (replacement) {
                *it = *replacement;
            } else {
                items.erase(it);
            }
            return true;
        }
        // findById checks first whether this subtree holds the id, so a child list is copied only
        // on the path that leads to the target.
        if (findById(it->children(), id) == nullptr) {
            continue;  // only the path to the item is copied
        }
        RudidiveItem::List children = it->children();
        if (editFirst(children, id, replacement)) {
            // Removing an item drops an enclosing page that is left empty, and this repeats on the
            // way up. For example, if the only item of a page is removed, and that page is the
            // only child of another page, both pages go. A folder left with no pages stays.
            if (!replacement && children.empty() && it->content().isPage()) {
                items.erase(it);
            } else {
                *it = it->withChildren(std::move(children));
            }
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<RudidiveItem> findFolder(const RudidiveItem::List& tree, const QString& id) {
    if (const RudidiveItem* found = findFolderNode(tree, id)) {
        return *found;
    }
    return std::nullopt;
}

std::optional<RudidiveItem::List> replaceById(const RudidiveItem::List& tree, const QString& id,
                                              const RudidiveItem& replacement) {
    // Works on a copy, so a failed lookup leaves nothing half-edited and the input is never
    // touched.
    RudidiveItem::List result = tree;
    if (!editFirst(result, id, replacement)) {
        return std::nullopt;
    }
    return result;
}

std::optional<RudidiveItem::List> removeById(const RudidiveItem::List& tree, const QString& id) {
    RudidiveItem::List result = tree;
    if (!editFirst(result, id, std::nullopt)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace tb::layout
