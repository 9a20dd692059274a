/*
 * Keeps observers in a multimap by name, each with an id, behind a shared_ptr; subscriptions and
 * queued deliveries hold it weakly, so they do nothing once the center is destroyed.
 */
#include "base/NotificationCenter.h"

namespace tb {

NotificationCenter::NotificationCenter(Queue& mainQueue) : main_(mainQueue) {}

Subscription NotificationCenter::addObserver(std::string name, Observer observer) {
    // Ids only grow, so removal finds this one observer among several with the same name.
    const std::uint64_t id = observers_->nextId++;
    observers_->byName.emplace(name, std::pair{id, std::move(observer)});
    std::weak_ptr<Observers> weakObservers = observers_;
    return Subscription([weakObservers, name, id] {
        if (auto observers = weakObservers.lock()) {
            auto [first, last] = observers->byName.equal_range(name);
            for (auto it = first; it != last; ++it) {
                if (it->second.first == id) {
                    observers->byName.erase(it);
                    break;
                }
            }
        }
    });
}

void NotificationCenter::post(Notification notification) {
    if (main_.isCurrent()) {
        deliver(observers_, notification);
        return;
    }
    std::weak_ptr<Observers> weakObservers = observers_;
    main_.async([weakObservers, notification = std::move(notification)] {
        if (auto observers = weakObservers.lock()) {
            deliver(observers, notification);
        }
    });
}

void NotificationCenter::deliver(const std::shared_ptr<Observers>& observers, const Notification& notification) {
    // Snapshot the ids first: observers may add or remove observers while being notified.
    std::vector<std::uint64_t> ids;
    auto [first, last] = observers->byName.equal_range(notification.name);
    for (auto it = first; it != last; ++it) {
        ids.push_back(it->second.first);
    }
    // Each id is looked up again before its call, so one removed by an earlier observer is skipped
    // and one added during delivery waits for the next post.
    for (std::uint64_t id : ids) {
        auto [from, to] = observers->byName.equal_range(notification.name);
        for (auto it = from; it != to; ++it) {
            if (it->second.first == id) {
                // Copied out so an observer that removes itself does not destroy the function
                // while it runs.
                Observer observer = it->second.second;
                observer(notification);
                break;
            }
        }
    }
}

}  // namespace tb
