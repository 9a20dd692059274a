#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tb {

// The application category identifier for a desktop entry's Categories list: its first
// freedesktop main category, mapped to the identifier the category names use where one fits
// ("Development" -> "developer-tools"), else that category in lower case ("Network" ->
// "network"). Nothing when the list holds no main category.
[[nodiscard]] std::optional<QString> categoryIdentifierForDesktopCategories(const QStringList& categories);

}  // namespace tb
