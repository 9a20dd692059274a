/*
 * Keeps the values in one map. write merges keys like the file-backed store but never fails or
 * notifies; changeExternally is the only path that tells observers.
 */
#include "platform/InMemoryDefaultsStore.h"

namespace tb {

std::optional<Error> InMemoryDefaultsStore::write(const QVariantMap& values, const QVariantMap& valuesIfMissing) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
    }
    for (auto it = valuesIfMissing.begin(); it != valuesIfMissing.end(); ++it) {
        if (!values_.contains(it.key())) {
            values_.insert(it.key(), it.value());
        }
    }
    // Keys from valuesIfMissing are recorded even when an existing value kept them from being
    // applied.
    writes_.push_back(values.keys() + valuesIfMissing.keys());
    return std::nullopt;
}

Subscription InMemoryDefaultsStore::observeExternalChanges(std::function<void()> observer) {
    return externalChanges_.connect([observer = std::move(observer)] { observer(); });
}

void InMemoryDefaultsStore::changeExternally(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
    }
    externalChanges_.notify();
}

}  // namespace tb
