/*
 * Queues here run nothing themselves. Each one adds items to the scheduler's single map, ordered
 * by due time and then by submission number. advance() removes and performs the earliest entry
 * again and again, setting the current queue for the length of each run.
 */
#include "base/VirtualScheduler.h"

namespace tb {

class VirtualScheduler::VirtualQueue : public Queue {
public:
    VirtualQueue(VirtualScheduler& scheduler, std::string label)
        : scheduler_(scheduler), label_(std::move(label)) {}

    // A zero delay makes the item due now, so it runs at the next advance or runReady, not during
    // this call.
    void async(Task task) override { scheduler_.enqueue(this, Duration::zero(), WorkItem::make(std::move(task))); }
    void asyncAfter(Duration delay, std::shared_ptr<WorkItem> item) override {
        scheduler_.enqueue(this, delay, std::move(item));
    }
    using Queue::asyncAfter;
    bool isCurrent() const override { return scheduler_.current_ == this; }
    const std::string& label() const override { return label_; }

private:
    VirtualScheduler& scheduler_;
    std::string label_;
};

VirtualScheduler::VirtualScheduler(QDateTime startDate)
    : startDate_(std::move(startDate)), main_(std::make_unique<VirtualQueue>(*this, "main")) {
    // The labels follow the order of QueuePriority, so global() can use the enum value as an
    // index; at() throws on a value out of range.
    for (const char* label : {"global.userInteractive", "global.userInitiated", "global.utility", "global.background"}) {
        globals_.push_back(std::make_unique<VirtualQueue>(*this, label));
    }
    // Outside of advance() the test itself plays the main thread.
    current_ = main_.get();
}

VirtualScheduler::~VirtualScheduler() = default;

Queue& VirtualScheduler::main() { return *main_; }

std::shared_ptr<Queue> VirtualScheduler::makeSerialQueue(std::string label) {
    auto queue = std::make_shared<VirtualQueue>(*this, std::move(label));
    // The scheduler keeps every serial queue alive, so the queue pointers in pending entries stay
    // valid after the caller lets go.
    serials_.push_back(queue);
    return queue;
}

Queue& VirtualScheduler::global(QueuePriority priority) { return *globals_.at(static_cast<std::size_t>(priority)); }

QDateTime VirtualScheduler::now() const {
    // Virtual time is cut to whole milliseconds before it is added to the start date.
    return startDate_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(now_).count());
}

void VirtualScheduler::enqueue(const VirtualQueue* queue, Duration delay, std::shared_ptr<WorkItem> item) {
    if (delay < Duration::zero()) {
        delay = Duration::zero();
    }
    // The sequence number breaks ties. For example, A and B both due at 100 ms get keys (100 ms,
    // 0) and (100 ms, 1), so A runs first.
    timeline_.emplace(Key{now_ + delay, nextSequence_++}, Entry{queue, std::move(item)});
}

void VirtualScheduler::advance(Duration duration) {
    const MediaTime target = now_ + std::max(duration, Duration::zero());
    // The first entry is checked again on each pass, so work that an item enqueues within the
    // target also runs. For example, an item at 50 ms that adds a 30 ms delay runs it at 80 ms
    // within advance(100 ms).
    while (!timeline_.empty() && timeline_.begin()->first.first <= target) {
        // The entry is taken out before it runs, so the item can change the map safely.
        auto node = timeline_.extract(timeline_.begin());
        now_ = node.key().first;
        const VirtualQueue* previous = current_;
        current_ = node.mapped().queue;
        node.mapped().item->perform();
        // Restoring the previous queue keeps isCurrent correct when advance is called from inside
        // an item.
        current_ = previous;
    }
    now_ = target;
}

}  // namespace tb
