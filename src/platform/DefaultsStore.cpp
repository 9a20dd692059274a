/*
 * Reads a stored value as a Boolean by its QVariant type; a type outside the switch, including the
 * invalid QVariant of a missing key, reads as false.
 */
#include "platform/DefaultsStore.h"

namespace tb {

bool DefaultsStore::boolValue(const QString& key) const {
    const QVariant stored = value(key);
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return stored.toLongLong() != 0;
    case QMetaType::Double:
        return stored.toDouble() != 0;
    case QMetaType::QString: {
        // After trimming and lowering, " YES " and "2" read true, while "0" and "1.5" read false
        // because toLongLong accepts whole numbers only.
        const QString text = stored.toString().trimmed().toLower();
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber);
        return text == QStringLiteral("true") || text == QStringLiteral("yes") || (isNumber && number != 0);
    }
    default:
        return false;
    }
}

}  // namespace tb
