/*
 * Tests QtScheduler on a running Qt event loop. A serial queue must run its work one item at a
 * time, in order, and off the main thread. Work done on a global queue must be able to hand its
 * result back to the main queue. PendingWork must not run early, and scheduling it again replaces
 * what was scheduled before. runUntil spins the loop until a condition holds, so each test waits
 * only as long as its work takes.
 */
#include "base/PendingWork.h"
#include "base/QtScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tb {
namespace {

// Runs the event loop until `done()` holds, or fails after a generous limit. The limit only
// guards against a hang; nothing here waits for a fixed time.
bool runUntil(const std::function<bool()>& done) {
    // The poll timer checks done every millisecond. The single-shot limit exits with code 1 after
    // ten seconds, which makes the function return false.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    poll.start(1);
    limit.start(10000);
    return loop.exec() == 0;
}

TEST(QtSchedulerTest, SerialQueueRunsItemsOneAtATimeInOrderOffTheMainThread) {
    QtScheduler scheduler;
    auto queue = scheduler.makeSerialQueue("gesture.session");
    std::vector<int> order;  // only the queue's own items touch it, one at a time
    // The running counter goes above zero only if two items overlap. The order vector is written
    // without a lock because the queue runs one item at a time.
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<int> finished{0};
    constexpr int kItems = 500;
    for (int i = 0; i < kItems; ++i) {
        queue->async([&, i] {
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            if (scheduler.main().isCurrent() || !queue->isCurrent()) {
                ranOnMain = true;
            }
            order.push_back(i);
            running.fetch_sub(1);
            finished.fetch_add(1);
        });
    }
    ASSERT_TRUE(runUntil([&] { return finished.load() == kItems; }));
    EXPECT_FALSE(overlapped.load());
    EXPECT_FALSE(ranOnMain.load());
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST(QtSchedulerTest, ResultsComeBackToTheMainQueue) {
    QtScheduler scheduler;
    std::atomic<bool> backOnMain{false};
    scheduler.global(QueuePriority::utility).async([&] {
        // This is recorded on the worker thread and passed into the main-queue block, so both hops
        // are checked together.
        const bool onWorker = !scheduler.main().isCurrent();
        scheduler.main().async([&, onWorker] { backOnMain = onWorker && scheduler.main().isCurrent(); });
    });
    ASSERT_TRUE(runUntil([&] { return backOnMain.load(); }));
}

TEST(QtSchedulerTest, DelayedWorkRunsNoEarlierThanDueAndCanBeReplaced) {
    QtScheduler scheduler;
    auto queue = scheduler.makeSerialQueue("scan");
    PendingWork pending;
    std::atomic<int> runs{0};
    std::atomic<bool> lateEnough{false};
    const MediaTime start = scheduler.clock().mediaTime();
    // The second schedule replaces the first. If the 0.01 s work also ran, runs would reach 101,
    // not 1.
    pending.schedule(*queue, seconds(0.01), [&] { runs += 100; });
    pending.schedule(*queue, seconds(0.03), [&] {
        lateEnough = scheduler.clock().mediaTime() - start >= seconds(0.03);
        runs += 1;
    });
    ASSERT_TRUE(runUntil([&] { return runs.load() != 0; }));
    // Let anything wrongly still scheduled show up before checking.
    std::atomic<bool> settled{false};
    // The extra 0.05 s gives replaced work that was not cancelled time to run before the count is
    // checked.
    scheduler.main().asyncAfter(seconds(0.05), [&] { settled = true; });
    ASSERT_TRUE(runUntil([&] { return settled.load(); }));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(lateEnough.load());
}

}  // namespace
}  // namespace tb
