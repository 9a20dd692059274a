#include "platform/InMemoryDefaultsStore.h"

namespace tb {

void InMemoryDefaultsStore::setValues(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
    }
    writes_.push_back(values.keys());
}

Subscription InMemoryDefaultsStore::observeExternalChanges(std::function<void()> observer) {
    const int id = nextObserverId_++;
    observers_->emplace_back(id, std::move(observer));
    std::weak_ptr weakObservers = observers_;
    return Subscription([weakObservers, id] {
        if (auto observers = weakObservers.lock()) {
            std::erase_if(*observers, [id](const auto& entry) { return entry.first == id; });
        }
    });
}

void InMemoryDefaultsStore::changeExternally(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        values_.insert(it.key(), it.value());
    }
    for (const auto& entry : std::vector(*observers_)) {
        entry.second();
    }
}

}  // namespace tb
