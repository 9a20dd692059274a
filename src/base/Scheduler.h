#pragma once

#include "base/Clock.h"
#include "base/Queue.h"

#include <memory>
#include <string>

namespace tb {

enum class QueuePriority { userInteractive, userInitiated, utility, background };

// The scheduling environment every core object receives: the main queue, serial queues made on
// demand, global queues by priority, and the clock. Two implementations: QtScheduler (Qt's
// event loop and a thread pool) and VirtualScheduler (virtual time, for tests).
class Scheduler {
public:
    virtual ~Scheduler() = default;

    [[nodiscard]] virtual Queue& main() = 0;
    [[nodiscard]] virtual std::shared_ptr<Queue> makeSerialQueue(std::string label) = 0;
    [[nodiscard]] virtual Queue& global(QueuePriority priority) = 0;
    [[nodiscard]] virtual Clock& clock() = 0;
};

}  // namespace tb
