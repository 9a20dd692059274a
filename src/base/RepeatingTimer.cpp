#include "base/RepeatingTimer.h"

namespace tb {

RepeatingTimer::RepeatingTimer(Queue& queue, Duration interval, Task task)
    : queue_(queue), interval_(interval), task_(std::move(task)) {}

RepeatingTimer::~RepeatingTimer() { stop(); }

void RepeatingTimer::start() {
    stop();
    scheduleNext();
}

void RepeatingTimer::stop() {
    if (next_) {
        next_->cancel();
        next_.reset();
    }
}

bool RepeatingTimer::isRunning() const { return next_ != nullptr; }

void RepeatingTimer::scheduleNext() {
    std::weak_ptr<bool> alive = alive_;
    next_ = queue_.asyncAfter(interval_, [this, alive] {
        if (alive.expired()) {
            return;
        }
        // Schedule first, so a task that stops the timer cancels the next tick; run a copy,
        // so a task that destroys the timer does not destroy itself while running.
        Task task = task_;
        scheduleNext();
        task();
    });
}

}  // namespace tb
