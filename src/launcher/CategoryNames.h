#pragma once

#include "model/RudidiveItem.h"

#include <QString>

#include <optional>

namespace tb {

class Workspace;

namespace launcher {

// The display name of an application category identifier ("public.app-category.games" →
// "Games"); identifiers the table lacks get their first letter upper-cased. Nothing for an
// empty identifier.
[[nodiscard]] std::optional<QString> categoryDisplayName(const QString& identifier);

// The name for a new folder made of these items: the category of the first application that
// has one (by its bookmark's location, else by its bundle identifier), else "Utilities".
[[nodiscard]] QString suggestedFolderName(const RudidiveItem::List& items, Workspace& workspace);

}  // namespace launcher
}  // namespace tb
