/*
 * Wraps the task in a fresh work item, schedules it through the item overload and returns the item
 * so it can be cancelled.
 */
#include "base/Queue.h"

namespace tb {

std::shared_ptr<WorkItem> Queue::asyncAfter(Duration delay, Task task) {
    auto item = WorkItem::make(std::move(task));
    asyncAfter(delay, item);
    return item;
}

}  // namespace tb
