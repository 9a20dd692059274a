#pragma once

#include "base/Time.h"
#include "base/WorkItem.h"

#include <memory>
#include <string>

namespace tb {

// A place to run work: the main (UI) queue, a labelled serial queue, or a global concurrent
// queue. Work submitted to a serial queue runs one item at a time, in submission order; items
// with a delay run in order of their due time, submission order breaking ties.
class Queue {
public:
    virtual ~Queue() = default;

    virtual void async(Task task) = 0;
    virtual void asyncAfter(Duration delay, std::shared_ptr<WorkItem> item) = 0;

    // Convenience: wraps the task in a work item and returns it so the caller can cancel it.
    std::shared_ptr<WorkItem> asyncAfter(Duration delay, Task task);

    // True when called from work this queue is running (for the main queue: on the main thread).
    [[nodiscard]] virtual bool isCurrent() const = 0;
    [[nodiscard]] virtual const std::string& label() const = 0;
};

}  // namespace tb
