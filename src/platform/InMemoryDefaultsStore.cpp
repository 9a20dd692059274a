#include "platform/InMemoryDefaultsStore.h"

namespace tb {

void InMemoryDefaultsStore::setValues(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
    }
    writes_.push_back(values.keys());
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
