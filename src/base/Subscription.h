/*
 * A move-only handle that holds one cancel callback and runs it at most once, on reset, on
 * destruction or when another subscription is move-assigned over it. SubscriptionSet keeps handles
 * in a vector, so clearing the set or destroying it ends all of them together.
 */
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tb {

// Ends a subscription when destroyed (or reset). Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    // The moved-from handle is left empty, so its destructor cancels nothing.
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            // The handle's own subscription ends before it takes over the other one.
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        // The callback is taken out before it runs, so a cancel that reaches reset again finds
        // nothing left to run.
        if (auto cancel = std::exchange(cancel_, nullptr)) {
            cancel();
        }
    }
    [[nodiscard]] bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// Keeps a group of subscriptions alive together.
class SubscriptionSet {
public:
    void add(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
    void clear() { subscriptions_.clear(); }
    [[nodiscard]] std::size_t size() const { return subscriptions_.size(); }

private:
    std::vector<Subscription> subscriptions_;
};

}  // namespace tb
