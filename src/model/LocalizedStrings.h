#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tb {

// A bundle's localized strings file (for example Resources/de.lproj/InfoPlist.strings): either a
// property list (binary or XML, read with libplist) or the text form
//     /* comment */ "CFBundleDisplayName" = "Dateien";   // comment
// in UTF-8 or UTF-16 with a byte order mark. Unquoted words are accepted as keys and values.
namespace LocalizedStrings {

// The values of `keys`; other entries are ignored.
[[nodiscard]] Result<QHash<QString, QString>> read(const QByteArray& bytes, const QStringList& keys);

}  // namespace LocalizedStrings
}  // namespace tb
