/*
 * Checks a scheduler whose time moves only when the test calls advance or runReady. Work given to
 * the main, serial and global queues runs in due-time order across all of them, with submission
 * order breaking ties, and the media and wall clocks follow the virtual time. The same scheduler
 * drives PendingWork, which keeps one request and drops any earlier one, and RepeatingTimer. Each
 * test builds tasks with record, so the expected log lists every run as its name and the media
 * time it ran at.
 */
#include "base/PendingWork.h"
#include "base/RepeatingTimer.h"
#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tb {
namespace {

class VirtualSchedulerTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    std::vector<std::string> log;

    Task record(std::string entry) {
        return [this, entry] { log.push_back(entry + "@" + std::to_string(toSeconds(scheduler.mediaTime()))); };
    }
};

TEST_F(VirtualSchedulerTest, RunsWorkInDueOrderWithSubmissionBreakingTies) {
    auto serial = scheduler.makeSerialQueue("gesture.session");
    scheduler.main().asyncAfter(seconds(0.5), record("save"));
    scheduler.main().asyncAfter(seconds(0.2), record("reload"));
    serial->async(record("serial-now"));
    scheduler.global(QueuePriority::utility).asyncAfter(seconds(0.2), record("scan"));
    scheduler.main().async(record("main-now"));

    EXPECT_TRUE(log.empty()) << "nothing runs before the test advances time";
    // Due times are 0, 0, 0.2, 0.2 and 0.5 s. A 0.3 s advance runs the first four and leaves save
    // pending; serial-now runs before main-now and reload before scan because they were submitted
    // first.
    scheduler.advance(seconds(0.3));
    EXPECT_EQ(log, (std::vector<std::string>{"serial-now@0.000000", "main-now@0.000000", "reload@0.200000",
                                             "scan@0.200000"}));
    // The clock ends at the end of the window, not at the last run at 0.2 s.
    EXPECT_EQ(scheduler.mediaTime(), seconds(0.3));
    scheduler.advance(seconds(0.2));
    EXPECT_EQ(log.back(), "save@0.500000");
}

TEST_F(VirtualSchedulerTest, DelaysAddUpExactly) {
    // 0.1 s + 0.2 s in floating point is 0.30000000000000004 s; in whole nanoseconds it is 0.3 s.
    scheduler.main().asyncAfter(seconds(0.1), [this] { scheduler.main().asyncAfter(seconds(0.2), record("second")); });
    // The inner work is due exactly at the end of the window and still runs, so the end of the
    // window is inclusive.
    scheduler.advance(seconds(0.3));
    EXPECT_EQ(log, std::vector<std::string>{"second@0.300000"});
}

TEST_F(VirtualSchedulerTest, WorkSubmittedWhileRunningRunsWhenItFallsInsideTheWindow) {
    scheduler.main().async([this] {
        scheduler.main().async(record("follow-up"));
        scheduler.main().asyncAfter(seconds(2), record("too-late"));
    });
    scheduler.advance(seconds(1));
    EXPECT_EQ(log, std::vector<std::string>{"follow-up@0.000000"});
    // The follow-up, due now, runs within the same advance; the work due at 2 s stays queued as
    // the single pending item.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(VirtualSchedulerTest, QueuesKnowWhenTheyAreCurrent) {
    auto serial = scheduler.makeSerialQueue("swipe.detector.processing");
    EXPECT_TRUE(scheduler.main().isCurrent()) << "the test plays the main thread";
    bool mainWasCurrent = true;
    bool serialWasCurrent = false;
    serial->async([&] {
        mainWasCurrent = scheduler.main().isCurrent();
        serialWasCurrent = serial->isCurrent();
    });
    // runReady lets the serial work run, and while it runs the serial queue, not main, reports
    // itself current.
    scheduler.runReady();
    EXPECT_FALSE(mainWasCurrent);
    EXPECT_TRUE(serialWasCurrent);
    EXPECT_EQ(serial->label(), "swipe.detector.processing");
}

TEST_F(VirtualSchedulerTest, WallClockFollowsVirtualTime) {
    const QDateTime start = scheduler.now();
    scheduler.advance(seconds(1.5));
    EXPECT_EQ(start.msecsTo(scheduler.now()), 1500);
}

TEST_F(VirtualSchedulerTest, CancelledWorkItemsDoNotRun) {
    auto item = scheduler.main().asyncAfter(seconds(1), record("cancelled"));
    scheduler.main().asyncAfter(seconds(1), record("kept"));
    item->cancel();
    scheduler.advance(seconds(1));
    EXPECT_EQ(log, std::vector<std::string>{"kept@1.000000"});
    // The handle stays usable after its work was skipped: it reports cancelled and never started.
    EXPECT_TRUE(item->isCancelled());
    EXPECT_FALSE(item->hasStarted());
}

TEST_F(VirtualSchedulerTest, PendingWorkKeepsOnlyTheLatestRequest) {
    PendingWork search;
    // Typing three letters 0.1 s apart with a 0.2 s debounce runs the search once, 0.2 s after
    // the last letter.
    for (const char* text : {"s", "sa", "saf"}) {
        search.schedule(scheduler.main(), seconds(0.2), record(std::string("search ") + text));
        // Each schedule replaces the earlier request: "s", due at 0.2 s, gives way at 0.1 s to
        // "sa", due at 0.3 s, which gives way at 0.2 s to "saf", due at 0.4 s.
        scheduler.advance(seconds(0.1));
    }
    EXPECT_TRUE(search.isPending());
    scheduler.advance(seconds(0.1));
    EXPECT_EQ(log, std::vector<std::string>{"search saf@0.400000"});
    EXPECT_FALSE(search.isPending());
}

TEST_F(VirtualSchedulerTest, PendingWorkIsCancelledWithItsOwner) {
    {
        PendingWork save;
        save.schedule(scheduler.main(), seconds(0.5), record("save"));
    }
    // Leaving the block destroyed save, which cancels its request, so nothing runs at 0.5 s.
    scheduler.advance(seconds(1));
    EXPECT_TRUE(log.empty());
}

TEST_F(VirtualSchedulerTest, RepeatingTimerFiresEveryIntervalUntilStopped) {
    int ticks = 0;
    RepeatingTimer timer(scheduler.main(), seconds(10), [&] { ++ticks; });
    timer.start();
    // Ticks fall at 10, 20 and 30 s; the next one, at 40 s, lies beyond the 35 s window.
    scheduler.advance(seconds(35));
    EXPECT_EQ(ticks, 3);
    timer.stop();
    scheduler.advance(seconds(30));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(VirtualSchedulerTest, RepeatingTimerRestartsItsIntervalOnStart) {
    int ticks = 0;
    RepeatingTimer timer(scheduler.main(), seconds(1), [&] { ++ticks; });
    timer.start();
    scheduler.advance(seconds(0.9));
    // Restarting at 0.9 s moves the first tick from 1.0 s to 1.9 s, so no tick falls by 1.8 s and
    // one does at 1.9 s.
    timer.start();
    scheduler.advance(seconds(0.9));
    EXPECT_EQ(ticks, 0);
    scheduler.advance(seconds(0.1));
    EXPECT_EQ(ticks, 1);
}

TEST_F(VirtualSchedulerTest, RepeatingTimerMayStopOrDestroyItselfFromItsTask) {
    int ticks = 0;
    RepeatingTimer stopping(scheduler.main(), seconds(1), [&] {
        ++ticks;
        stopping.stop();
    });
    stopping.start();

    std::unique_ptr<RepeatingTimer> owned;
    owned = std::make_unique<RepeatingTimer>(scheduler.main(), seconds(1), [&] {
        ++ticks;
        owned.reset();
    });
    owned->start();

    // Both timers tick once at 1 s. One stops itself and the other destroys itself from inside its
    // own task, and no later tick follows, so five seconds give two ticks.
    scheduler.advance(seconds(5));
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(owned, nullptr);
}

}  // namespace
}  // namespace tb
