/*
 * Formats a random QUuid without braces, in upper case.
 */
#include "base/Ids.h"

#include <QUuid>

namespace tb {

QString newUuidString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace tb
