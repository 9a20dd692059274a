#pragma once

#include "base/Queue.h"
#include "base/Subscription.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tb {

struct Notification {
    std::string name;
    std::any object;  // optional payload, passed by value
};

// Delivers named notifications to observers on the main queue. Posting on the main queue
// delivers synchronously, in the order observers were added; posting from any other context
// delivers asynchronously on the main queue. Observers are added and removed on the main queue.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    explicit NotificationCenter(Queue& mainQueue);

    [[nodiscard]] Subscription addObserver(std::string name, Observer observer);
    void post(Notification notification);
    void post(std::string name) { post(Notification{std::move(name), {}}); }

private:
    struct Observers {
        std::uint64_t nextId = 0;
        std::multimap<std::string, std::pair<std::uint64_t, Observer>> byName;
    };
    static void deliver(const std::shared_ptr<Observers>& observers, const Notification& notification);

    Queue& main_;
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace tb
