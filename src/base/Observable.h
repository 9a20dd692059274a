#pragma once

#include "base/Signal.h"

#include <cstdint>
#include <utility>

namespace tb {

// A value that announces every assignment (equal or not) to its subscribers. Subscribing
// delivers the current value first. Subscribers may subscribe, unsubscribe or assign while
// being notified. When a subscriber assigns during a delivery, the newer value is delivered to
// everyone and the older delivery stops, so nobody is left holding a stale value.
// Subscriptions may outlive the value. Main thread only.
template <typename T>
class Observable {
public:
    using Observer = std::function<void(const T&)>;

    explicit Observable(T initial = T()) : value_(std::move(initial)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    [[nodiscard]] const T& get() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        const std::uint64_t generation = ++generation_;
        const T delivered = value_;
        changed_.notifyWhile([this, generation] { return generation == generation_; }, delivered);
    }

    [[nodiscard]] Subscription subscribe(Observer observer) {
        Subscription subscription = changed_.connect(observer);
        observer(value_);
        return subscription;
    }

    [[nodiscard]] std::size_t subscriberCount() const { return changed_.connectionCount(); }

private:
    T value_;
    std::uint64_t generation_ = 0;
    Signal<T> changed_;
};

}  // namespace tb
