#pragma once

#include "base/Subscription.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tb {

// A list of callbacks to call with the same arguments. Connections end when their
// Subscription is destroyed, and may end (or begin) while the signal is being notified: a
// callback removed during a notification is not called afterwards. Use from one thread.
template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(const Args&...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription connect(Slot slot) {
        const std::uint64_t id = slots_->nextId++;
        slots_->entries.emplace_back(id, std::move(slot));
        std::weak_ptr<Slots> weakSlots = slots_;
        return Subscription([weakSlots, id] {
            if (auto slots = weakSlots.lock()) {
                std::erase_if(slots->entries, [id](const auto& entry) { return entry.first == id; });
            }
        });
    }

    void notify(const Args&... args) const {
        notifyWhile([] { return true; }, args...);
    }

    // Notifies slot after slot while `keepGoing()` answers true.
    template <typename Predicate>
    void notifyWhile(Predicate keepGoing, const Args&... args) const {
        const auto snapshot = slots_->entries;
        for (const auto& [id, slot] : snapshot) {
            if (!keepGoing()) {
                return;
            }
            if (slots_->contains(id)) {
                slot(args...);
            }
        }
    }

    [[nodiscard]] std::size_t connectionCount() const { return slots_->entries.size(); }

private:
    struct Slots {
        std::uint64_t nextId = 0;
        std::vector<std::pair<std::uint64_t, Slot>> entries;
        [[nodiscard]] bool contains(std::uint64_t id) const {
            return std::any_of(entries.begin(), entries.end(), [id](const auto& entry) { return entry.first == id; });
        }
    };
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace tb
