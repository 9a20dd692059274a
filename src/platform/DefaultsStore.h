#pragma once

#include "base/Subscription.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace tb {

// The user defaults store: a typed key-value store shared by the components of the program.
// Values are QVariants of these kinds only: bool, qint64, double, QString, QDateTime,
// QByteArray, QVariantList and QVariantMap (of the same kinds). Main thread only.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // The stored value, or an invalid QVariant when the key is missing.
    [[nodiscard]] virtual QVariant value(const QString& key) const = 0;
    [[nodiscard]] virtual QStringList keys() const = 0;
    // Stores all the values at once; other keys keep theirs.
    virtual void setValues(const QVariantMap& values) = 0;
    void setValue(const QString& key, const QVariant& value) { setValues({{key, value}}); }

    // Calls `observer` after values were changed from outside this program (another process
    // wrote the store). Changes made through this object are not reported.
    [[nodiscard]] virtual Subscription observeExternalChanges(std::function<void()> observer) = 0;

    // The Boolean reading: true for a true Boolean, a non-zero number, or the texts "true",
    // "yes" (any case) and non-zero whole numbers; false otherwise, and when the key is missing.
    [[nodiscard]] bool boolValue(const QString& key) const;
};

}  // namespace tb
