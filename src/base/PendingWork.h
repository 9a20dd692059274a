#pragma once

#include "base/Queue.h"

#include <memory>

namespace tb {

// A field that holds at most one scheduled piece of work: scheduling again cancels the one
// waiting (debounce), and destroying the field cancels it too. Use from one thread.
class PendingWork {
public:
    PendingWork() = default;
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;
    ~PendingWork();

    void schedule(Queue& queue, Duration delay, Task task);
    void cancel();

    // Scheduled and neither run nor cancelled.
    [[nodiscard]] bool isPending() const;

private:
    std::shared_ptr<WorkItem> item_;
};

}  // namespace tb
