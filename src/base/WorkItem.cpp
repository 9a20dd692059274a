#include "base/WorkItem.h"

namespace tb {

WorkItem::WorkItem(Task task) : task_(std::move(task)) {}

std::shared_ptr<WorkItem> WorkItem::make(Task task) {
    return std::make_shared<WorkItem>(std::move(task));
}

void WorkItem::perform() {
    State expected = State::pending;
    if (!state_.compare_exchange_strong(expected, State::started)) {
        return;
    }
    // The task is released once run so that captured owners are not kept alive by the item.
    Task task = std::move(task_);
    task_ = nullptr;
    if (task) {
        task();
    }
}

void WorkItem::cancel() {
    State expected = State::pending;
    if (state_.compare_exchange_strong(expected, State::cancelled)) {
        task_ = nullptr;
    }
}

bool WorkItem::isCancelled() const { return state_.load() == State::cancelled; }

bool WorkItem::hasStarted() const { return state_.load() == State::started; }

bool WorkItem::isPending() const { return state_.load() == State::pending; }

}  // namespace tb
