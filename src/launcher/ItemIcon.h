#pragma once

#include "model/RudidiveItem.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tb {

class ItemActions;
class Workspace;

// What a cell draws as an item's icon.
struct ItemIcon {
    enum class Look {
        application,  // `source`: a theme icon name or an absolute path; empty: the generic icon
        folder,       // the folder picture, from `folderSources` (up to nine, in order)
        placeholder,  // nothing: the cell keeps its place invisibly
        unknown,      // the caution sign
    };
    Look look = Look::unknown;
    QString source;
    QStringList folderSources;
};

// The folder picture shows at most this many applications.
inline constexpr int kFolderPreviewTiles = 9;

// The icon of an item: for an application the icon its entry names (found through its
// bookmark, else its bundle identifier); for a folder those of its first nine applications,
// pages in order and items in order, nested folders skipped. Main thread (asks the workspace).
[[nodiscard]] ItemIcon itemIcon(const RudidiveItem& item, const ItemActions& actions, Workspace& workspace);

// The application icon sources of a page's items and of the applications inside its folders,
// each once, for warming ahead of a page change.
[[nodiscard]] QStringList iconSourcesOfPage(const RudidiveItem::List& page, const ItemActions& actions,
                                            Workspace& workspace);

}  // namespace tb
