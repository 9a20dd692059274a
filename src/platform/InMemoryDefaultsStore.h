#pragma once

#include "base/Signal.h"
#include "platform/DefaultsStore.h"

#include <memory>
#include <vector>

namespace tb {

// A defaults store that keeps its values in memory: for tests and for harnesses that must not
// touch the user's settings. Counts writes, and can play another process changing values.
class InMemoryDefaultsStore : public DefaultsStore {
public:
    InMemoryDefaultsStore() = default;
    explicit InMemoryDefaultsStore(QVariantMap values) : values_(std::move(values)) {}

    QVariant value(const QString& key) const override { return values_.value(key); }
    QStringList keys() const override { return values_.keys(); }
    std::optional<Error> write(const QVariantMap& values, const QVariantMap& valuesIfMissing) override;
    Subscription observeExternalChanges(std::function<void()> observer) override;

    // Replaces the given values as another process would, then tells the observers.
    void changeExternally(const QVariantMap& values);

    [[nodiscard]] const QVariantMap& values() const { return values_; }
    // One entry per write: the keys written together (including those written only if missing).
    [[nodiscard]] const std::vector<QStringList>& writes() const { return writes_; }

private:
    QVariantMap values_;
    std::vector<QStringList> writes_;
    Signal<> externalChanges_;
};

}  // namespace tb
