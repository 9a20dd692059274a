#pragma once

#include "base/Scheduler.h"
#include "base/SystemClock.h"

#include <QObject>
#include <QThreadPool>

#include <array>
#include <memory>

namespace tb {

// The real scheduler: the main queue is Qt's event loop on the thread that creates the
// scheduler (create it after the QCoreApplication, on the main thread); serial and global
// queues run on a thread pool of its own. Delays are kept by timers on the main thread.
// Destroying the scheduler waits for background work that has already started.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    Queue& main() override;
    std::shared_ptr<Queue> makeSerialQueue(std::string label) override;
    Queue& global(QueuePriority priority) override;
    Clock& clock() override { return clock_; }

private:
    class MainQueue;
    class PoolQueue;
    class SerialQueue;

    SystemClock clock_;
    QObject context_;
    QThreadPool pool_;
    std::unique_ptr<MainQueue> main_;
    std::array<std::unique_ptr<PoolQueue>, 4> globals_;
};

}  // namespace tb
