#pragma once

#include "model/RudidiveItem.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tb {

class Workspace;

namespace launcher {

// The display name of an application category identifier ("public.app-category.games" →
// "Games"); identifiers the table lacks get their first letter upper-cased. Nothing for an
// empty identifier.
[[nodiscard]] std::optional<QString> categoryDisplayName(const QString& identifier);

// The category identifier for a desktop entry's Categories list: its first freedesktop main
// category, mapped to the table's identifier where one fits, else that category in lower case.
[[nodiscard]] std::optional<QString> categoryIdentifierForDesktopCategories(const QStringList& categories);

// The name for a new folder made of these items: the category of the first application that
// has one (by its bookmark's location, else by its bundle identifier), else "Utilities".
[[nodiscard]] QString suggestedFolderName(const RudidiveItem::List& items, Workspace& workspace);

}  // namespace launcher
}  // namespace tb
