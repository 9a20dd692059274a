/*
 * Implements Queue on Qt: the main queue posts to a context QObject's thread, four pool queues
 * hand work to a QThreadPool at descending priorities, and serial queues drain their own list
 * through one pool job at a time. Every delay is timed by a QTimer on the main thread before the
 * item reaches its queue. A thread-local pointer set around pool jobs answers isCurrent.
 */
#include "base/QtScheduler.h"

#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>

namespace tb {

namespace {

// The queue whose work the current thread is running, for Queue::isCurrent().
thread_local const Queue* runningQueue = nullptr;

class RunningQueueScope {
public:
    explicit RunningQueueScope(const Queue* queue) : previous_(runningQueue) { runningQueue = queue; }
    ~RunningQueueScope() { runningQueue = previous_; }
    RunningQueueScope(const RunningQueueScope&) = delete;
    RunningQueueScope& operator=(const RunningQueueScope&) = delete;

private:
    const Queue* previous_;
};

int timerMilliseconds(Duration delay) {
    // Round up, so work never runs before it is due.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero())).count();
    return static_cast<int>(std::min<long long>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

class QtScheduler::MainQueue : public Queue {
public:
    explicit MainQueue(QObject& context) : context_(context), label_("main") {}

    void async(Task task) override {
        // A queued invocation runs later on the context's thread, even when called from that
        // thread.
        QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
    }

    void asyncAfter(Duration delay, std::shared_ptr<WorkItem> item) override {
        afterDelay(delay, [item] { item->perform(); });
    }
    using Queue::asyncAfter;

    // Runs `task` on the main thread after `delay`; also serves the background queues' delays.
    void afterDelay(Duration delay, Task task) {
        const int ms = timerMilliseconds(delay);
        // Off the main thread, starting the timer is itself posted to the context, so each timer
        // is created on the context's thread.
        auto start = [this, ms, task = std::move(task)]() mutable {
            QTimer::singleShot(ms, Qt::PreciseTimer, &context_, std::move(task));
        };
        if (isCurrent()) {
            start();
        } else {
            QMetaObject::invokeMethod(&context_, std::move(start), Qt::QueuedConnection);
        }
    }

    bool isCurrent() const override { return QThread::currentThread() == context_.thread(); }
    const std::string& label() const override { return label_; }

private:
    QObject& context_;
    std::string label_;
};

// A global concurrent queue: every item goes to the pool at the queue's priority.
class QtScheduler::PoolQueue : public Queue {
public:
    PoolQueue(QThreadPool& pool, MainQueue& main, int priority, std::string label)
        : pool_(pool), main_(main), priority_(priority), label_(std::move(label)) {}

    void async(Task task) override {
        pool_.start(
            [this, task = std::move(task)] {
                RunningQueueScope scope(this);
                task();
            },
            priority_);
    }
    void asyncAfter(Duration delay, std::shared_ptr<WorkItem> item) override {
        // The delay elapses on the main thread's timer; only then does the item enter the pool at
        // this queue's priority.
        main_.afterDelay(delay, [this, item] { async([item] { item->perform(); }); });
    }
    using Queue::asyncAfter;
    bool isCurrent() const override { return runningQueue == this; }
    const std::string& label() const override { return label_; }

private:
    QThreadPool& pool_;
    MainQueue& main_;
    int priority_;
    std::string label_;
};

// A serial queue: one drain task on the pool at a time takes items in submission order.
class QtScheduler::SerialQueue : public Queue, public std::enable_shared_from_this<SerialQueue> {
public:
    SerialQueue(QThreadPool& pool, MainQueue& main, std::string label)
        : pool_(pool), main_(main), label_(std::move(label)) {}

    void async(Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Checked and set under the lock, so one drain job at most is queued or running; further
        // calls just append.
        if (!draining_) {
            draining_ = true;
            pool_.start([self = shared_from_this()] { self->drain(); });
        }
    }
    void asyncAfter(Duration delay, std::shared_ptr<WorkItem> item) override {
        // Weak, so a serial queue released during the delay drops the item instead of being kept
        // alive by the timer.
        std::weak_ptr<SerialQueue> weakSelf = shared_from_this();
        main_.afterDelay(delay, [weakSelf, item] {
            if (auto self = weakSelf.lock()) {
                self->async([item] { item->perform(); });
            }
        });
    }
    using Queue::asyncAfter;
    bool isCurrent() const override { return runningQueue == this; }
    const std::string& label() const override { return label_; }

private:
    void drain() {
        RunningQueueScope scope(this);
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty()) {
                    // Cleared under the same lock async checks, so a task pushed after this point
                    // starts a new drain and none is stranded.
                    draining_ = false;
                    return;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Runs outside the lock so the task may enqueue on this queue; that work runs later in
            // this loop, after tasks already waiting.
            task();
        }
    }

    QThreadPool& pool_;
    MainQueue& main_;
    std::string label_;
    std::mutex mutex_;
    std::deque<Task> tasks_;
    bool draining_ = false;
};

QtScheduler::QtScheduler() : main_(std::make_unique<MainQueue>(context_)) {
    pool_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    const std::array<const char*, 4> labels = {"global.userInteractive", "global.userInitiated", "global.utility",
                                               "global.background"};
    // The first queue gets the highest priority, globals_.size(), and each later one gets one
    // less.
    for (std::size_t i = 0; i < globals_.size(); ++i) {
        // QThreadPool starts higher priorities first.
        globals_[i] = std::make_unique<PoolQueue>(pool_, *main_, static_cast<int>(globals_.size() - i), labels[i]);
    }
}

// Waits for every pool job, serial drains included, before the queues they use are destroyed.
QtScheduler::~QtScheduler() { pool_.waitForDone(); }

Queue& QtScheduler::main() { return *main_; }

std::shared_ptr<Queue> QtScheduler::makeSerialQueue(std::string label) {
    return std::make_shared<SerialQueue>(pool_, *main_, std::move(label));
}

Queue& QtScheduler::global(QueuePriority priority) { return *globals_.at(static_cast<std::size_t>(priority)); }

}  // namespace tb
