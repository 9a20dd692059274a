#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tb {

// String values of the top-level dictionary of a property list (XML or binary), as a bundle's
// Info.plist holds them. Read with libplist.
namespace InfoPlist {

// Larger inputs are refused: a real Info.plist is a few kilobytes.
inline constexpr qsizetype maxSize = 4 * 1024 * 1024;

// The values of `keys` that are strings; other keys and values of other types are left out.
// Only named keys are looked up: libplist 2.2 aborts when iterating a dictionary whose keys hold
// a NUL character, which a damaged binary property list can produce.
[[nodiscard]] Result<QHash<QString, QString>> readStrings(const QByteArray& bytes, const QStringList& keys);

}  // namespace InfoPlist
}  // namespace tb
