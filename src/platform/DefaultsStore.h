#pragma once

#include "base/Result.h"
#include "base/Subscription.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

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
    // Stores `values`, and those of `valuesIfMissing` whose keys hold nothing, all at once and
    // over what the store holds at that moment: another process may have stored values since
    // they were read here, and keys not named keep what it stored. Returns the error when
    // nothing was stored.
    virtual std::optional<Error> write(const QVariantMap& values, const QVariantMap& valuesIfMissing) = 0;
    std::optional<Error> setValues(const QVariantMap& values) { return write(values, {}); }
    std::optional<Error> setValue(const QString& key, const QVariant& value) { return write({{key, value}}, {}); }

    // Calls `observer` after values were changed from outside this program (another process
    // wrote the store). Changes made through this object are not reported.
    [[nodiscard]] virtual Subscription observeExternalChanges(std::function<void()> observer) = 0;

    // The Boolean reading: true for a true Boolean, a non-zero number, or the texts "true",
    // "yes" (any case) and non-zero whole numbers; false otherwise, and when the key is missing.
    [[nodiscard]] bool boolValue(const QString& key) const;
};

}  // namespace tb
