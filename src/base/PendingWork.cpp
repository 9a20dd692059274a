/*
 * Holds the one WorkItem from Queue::asyncAfter; schedule cancels the previous one first, and
 * destruction cancels whatever still waits.
 */
#include "base/PendingWork.h"

namespace tb {

PendingWork::~PendingWork() { cancel(); }

void PendingWork::schedule(Queue& queue, Duration delay, Task task) {
    cancel();
    item_ = queue.asyncAfter(delay, std::move(task));
}

void PendingWork::cancel() {
    if (item_) {
        item_->cancel();
        item_.reset();
    }
}

bool PendingWork::isPending() const { return item_ && item_->isPending(); }

}  // namespace tb
