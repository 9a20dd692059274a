#include "model/LayoutMerge.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace tb::LayoutMerge {

namespace {

using Keep = std::function<bool(const RudidiveItem::AppInfo&)>;

RudidiveItem::List filterItems(const RudidiveItem::List& items, const Keep& keep);

// A folder keeps its pages that still hold something; pages of other kinds stay as they are.
std::optional<RudidiveItem> filterFolder(const RudidiveItem& folder, const Keep& keep) {
    RudidiveItem::List pages;
    for (const RudidiveItem& page : folder.children()) {
        if (!page.content().isPage()) {
            pages.push_back(page);
            continue;
        }
        RudidiveItem::List items = filterItems(page.children(), keep);
        if (!items.empty())
            pages.push_back(page.withChildren(std::move(items)));
    }
    if (pages.empty())
        return std::nullopt;
    return folder.withChildren(std::move(pages));
}

RudidiveItem::List filterItems(const RudidiveItem::List& items, const Keep& keep) {
    RudidiveItem::List kept;
    kept.reserve(items.size());
    for (const RudidiveItem& item : items) {
        switch (item.kind()) {
            case RudidiveItem::Kind::app:
                if (keep(item.content().appInfo()))
                    kept.push_back(item);
                break;
            case RudidiveItem::Kind::folder:
                if (auto folder = filterFolder(item, keep))
                    kept.push_back(std::move(*folder));
                break;
            case RudidiveItem::Kind::page: {
                // A page nested in a page (an imported layout may hold one) is walked like a folder's
                // page; otherwise its applications would be added a second time.
                RudidiveItem::List inner = filterItems(item.children(), keep);
                if (!inner.empty())
                    kept.push_back(item.withChildren(std::move(inner)));
                break;
            }
            default:
                // Placeholders and unknown entries stay as they are.
                kept.push_back(item);
        }
    }
    return kept;
}

// Root pages are filtered and dropped when left empty; other root items stay untouched.
RudidiveItem::List filterRoots(const RudidiveItem::List& roots, const Keep& keep) {
    RudidiveItem::List kept;
    kept.reserve(roots.size());
    for (const RudidiveItem& root : roots) {
        if (!root.content().isPage()) {
            kept.push_back(root);
            continue;
        }
        RudidiveItem::List items = filterItems(root.children(), keep);
        if (!items.empty())
            kept.push_back(root.withChildren(std::move(items)));
    }
    return kept;
}

bool anyApp(const RudidiveItem::List& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const RudidiveItem& item) { return item.content().isApp() || anyApp(item.children()); });
}

}  // namespace

bool containsApps(const RudidiveItem::List& rootItems) {
    return anyApp(rootItems);
}

std::vector<DiscoveredApp> sortedByName(std::vector<DiscoveredApp> apps) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const DiscoveredApp& a, const DiscoveredApp& b) {
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.bundleID < b.bundleID;
    });
    return apps;
}

RudidiveItem::List merge(const RudidiveItem::List& rootItems, const std::vector<DiscoveredApp>& apps,
                         const QSet<QString>& stillInstalled) {
    // 1. De-duplicate: the first occurrence of an identifier in walk order wins.
    QSet<QString> placed;
    const RudidiveItem::List unique = filterRoots(rootItems, [&](const RudidiveItem::AppInfo& info) {
        if (placed.contains(info.bundleID))
            return false;
        placed.insert(info.bundleID);
        return true;
    });

    // 2–3. Prune applications that are no longer installed.
    QSet<QString> installed = stillInstalled;
    installed.reserve(static_cast<qsizetype>(apps.size()) + stillInstalled.size());
    for (const DiscoveredApp& app : apps) installed.insert(app.bundleID);
    RudidiveItem::List pruned =
        filterRoots(unique, [&](const RudidiveItem::AppInfo& info) { return installed.contains(info.bundleID); });

    // 4–5. New applications in name order, each identifier once.
    RudidiveItem::List added;
    for (const DiscoveredApp& app : sortedByName(apps)) {
        if (placed.contains(app.bundleID))
            continue;
        placed.insert(app.bundleID);
        added.push_back(
            RudidiveItem::makeApp(app.bundleID, app.name, {app.bundleID, app.modificationDate, app.bookmark}));
    }

    // 6. Place them at the end of the last page, or on a new page.
    if (added.empty())
        return pruned;
    if (pruned.empty())
        return {RudidiveItem::makePage(QStringLiteral("page-0"), QStringLiteral("Page 1"), std::move(added))};
    if (pruned.back().content().isPage()) {
        RudidiveItem::List items = pruned.back().children();
        items.insert(items.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        pruned.back() = pruned.back().withChildren(std::move(items));
        return pruned;
    }
    const qsizetype count = static_cast<qsizetype>(pruned.size());
    pruned.push_back(RudidiveItem::makePage(QStringLiteral("page-%1").arg(count),
                                            QStringLiteral("Page %1").arg(count + 1), std::move(added)));
    return pruned;
}

}  // namespace tb::LayoutMerge
