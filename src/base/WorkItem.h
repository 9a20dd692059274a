#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tb {

using Task = std::function<void()>;

// A piece of work that can be cancelled until it starts. Queues run it through perform();
// a cancelled item does nothing. Cancelling from another thread is safe; an item that has
// already started finishes.
class WorkItem {
public:
    explicit WorkItem(Task task);

    [[nodiscard]] static std::shared_ptr<WorkItem> make(Task task);

    void perform();
    void cancel();

    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] bool hasStarted() const;
    // Neither started nor cancelled yet.
    [[nodiscard]] bool isPending() const;

private:
    enum class State { pending, started, cancelled };
    std::atomic<State> state_{State::pending};
    Task task_;
};

}  // namespace tb
