/*
 * Builds what a cell draws for each kind of item. An application's icon source comes from
 * ItemActions::applicationLocation and then the workspace's icon for that location. A folder
 * gathers the sources of up to nine applications from its pages. iconSourcesOfPage joins the
 * sources of a page's items into one list without duplicates.
 */
#include "launcher/ItemIcon.h"

#include "launcher/ItemActions.h"
#include "platform/Workspace.h"

namespace tb {
namespace {

QString applicationIconSource(const RudidiveItem::AppInfo& app, const ItemActions& actions, Workspace& workspace) {
    const auto location = actions.applicationLocation(app);
    if (!location) {
        // An empty source, meaning the generic icon, when there is no location or the workspace
        // gives no icon.
        return {};
    }
    return workspace.applicationIcon(*location).value_or(QString());
}

// The applications of a folder's pages in order, nested folders skipped, up to `limit`.
void collectFolderApplications(const RudidiveItem& folder, int limit, std::vector<const RudidiveItem*>& out) {
    // A folder's children are pages and a page's children are items; nested folders are not
    // entered. The limit is checked before each item, so collection stops mid-page, and a limit of
    // 0 collects nothing.
    for (const RudidiveItem& page : folder.children()) {
        for (const RudidiveItem& item : page.children()) {
            if (static_cast<int>(out.size()) >= limit) {
                return;
            }
            if (item.content().isApp()) {
                out.push_back(&item);
            }
        }
    }
}

}  // namespace

ItemIcon itemIcon(const RudidiveItem& item, const ItemActions& actions, Workspace& workspace) {
    ItemIcon icon;
    switch (item.kind()) {
    case RudidiveItem::Kind::app:
        icon.look = ItemIcon::Look::application;
        icon.source = applicationIconSource(item.content().appInfo(), actions, workspace);
        break;
    case RudidiveItem::Kind::folder: {
        icon.look = ItemIcon::Look::folder;
        std::vector<const RudidiveItem*> apps;
        collectFolderApplications(item, kFolderPreviewTiles, apps);
        for (const RudidiveItem* app : apps) {
            // An empty source is kept as well, so there is one entry for each application, in
            // order.
            icon.folderSources << applicationIconSource(app->content().appInfo(), actions, workspace);
        }
        break;
    }
    case RudidiveItem::Kind::placeholder:
        icon.look = ItemIcon::Look::placeholder;
        break;
    // An item of kind page draws as unknown.
    case RudidiveItem::Kind::page:
    case RudidiveItem::Kind::unknown:
        icon.look = ItemIcon::Look::unknown;
        break;
    }
    return icon;
}

QStringList iconSourcesOfPage(const RudidiveItem::List& page, const ItemActions& actions, Workspace& workspace) {
    QStringList sources;
    const auto add = [&sources](const QString& source) {
        // Keeps the order of first appearance; an empty source is added at most once.
        if (!sources.contains(source)) {
            sources << source;
        }
    };
    for (const RudidiveItem& item : page) {
        const ItemIcon icon = itemIcon(item, actions, workspace);
        if (icon.look == ItemIcon::Look::application) {
            add(icon.source);
        }
        for (const QString& source : icon.folderSources) {
            add(source);
        }
    }
    return sources;
}

}  // namespace tb
