#pragma once

#include <memory>
#include <utility>

namespace tb {

// Wraps `function` so that it runs only while `owner` is alive, with the owner as its first
// argument: `weakly(self, [](Foo& foo, int x) { ... })`. Returns nothing.
template <typename Owner, typename Function>
[[nodiscard]] auto weakly(const std::shared_ptr<Owner>& owner, Function function) {
    return [weakOwner = std::weak_ptr<Owner>(owner), function = std::move(function)](auto&&... args) {
        if (auto strongOwner = weakOwner.lock()) {
            function(*strongOwner, std::forward<decltype(args)>(args)...);
        }
    };
}

// For owners not held by a shared_ptr: a member whose guarded callbacks do nothing once the
// owner (and so the guard) is destroyed. Check and run on the owner's thread.
class LifetimeGuard {
public:
    LifetimeGuard() = default;
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    template <typename Function>
    [[nodiscard]] auto guard(Function function) const {
        return [token = std::weak_ptr<const int>(token_), function = std::move(function)](auto&&... args) {
            if (!token.expired()) {
                function(std::forward<decltype(args)>(args)...);
            }
        };
    }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace tb
