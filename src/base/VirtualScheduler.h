#pragma once

#include "base/Scheduler.h"

#include <QTimeZone>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tb {

// Scheduling in virtual time, for tests. Nothing runs by itself: advance() moves the clock and
// runs, on the caller's thread, every item that falls due, in order of due time and then of
// submission, each with the clock set to its due time. Serial and global queues are timelines
// like the main queue, so background work is as deterministic as the rest.
class VirtualScheduler : public Scheduler, public Clock {
public:
    explicit VirtualScheduler(QDateTime startDate = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()));
    ~VirtualScheduler() override;

    Queue& main() override;
    std::shared_ptr<Queue> makeSerialQueue(std::string label) override;
    Queue& global(QueuePriority priority) override;
    Clock& clock() override { return *this; }

    MediaTime mediaTime() const override { return now_; }
    QDateTime now() const override;

    // Runs everything due within `duration` from now; afterwards the clock reads now + duration.
    void advance(Duration duration);
    // Runs what is due now (work submitted with async), without moving the clock.
    void runReady() { advance(Duration::zero()); }
    // Number of items waiting, cancelled ones included until their time comes.
    [[nodiscard]] std::size_t pendingCount() const { return timeline_.size(); }

private:
    class VirtualQueue;
    friend class VirtualQueue;
    void enqueue(const VirtualQueue* queue, Duration delay, std::shared_ptr<WorkItem> item);

    struct Entry {
        const VirtualQueue* queue;
        std::shared_ptr<WorkItem> item;
    };
    using Key = std::pair<MediaTime, std::uint64_t>;  // due time, submission number

    QDateTime startDate_;
    MediaTime now_{0};
    std::uint64_t nextSequence_ = 0;
    std::map<Key, Entry> timeline_;
    const VirtualQueue* current_ = nullptr;
    std::unique_ptr<VirtualQueue> main_;
    std::vector<std::unique_ptr<VirtualQueue>> globals_;
    std::vector<std::shared_ptr<VirtualQueue>> serials_;
};

}  // namespace tb
