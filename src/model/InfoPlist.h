#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tb {

// The top-level string values of a property list (XML or binary), as a bundle's Info.plist
// holds them. Values of other types are left out. Read with libplist.
namespace InfoPlist {

// Larger inputs are refused: a real Info.plist is a few kilobytes.
inline constexpr qsizetype maxSize = 4 * 1024 * 1024;

[[nodiscard]] Result<QHash<QString, QString>> readStrings(const QByteArray& bytes);

}  // namespace InfoPlist
}  // namespace tb
