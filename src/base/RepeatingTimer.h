#pragma once

#include "base/Queue.h"

#include <memory>

namespace tb {

// Runs a task on a queue every interval until stopped or destroyed. Each tick schedules the
// next one an interval later. Start, stop and destroy it on the queue it fires on.
class RepeatingTimer {
public:
    RepeatingTimer(Queue& queue, Duration interval, Task task);
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;
    ~RepeatingTimer();

    // Starting a running timer restarts its interval.
    void start();
    void stop();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] Duration interval() const { return interval_; }

private:
    void scheduleNext();

    Queue& queue_;
    Duration interval_;
    Task task_;
    std::shared_ptr<WorkItem> next_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tb
