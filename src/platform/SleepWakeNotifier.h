#pragma once

#include "base/Subscription.h"

#include <functional>

namespace tb {

// The system's sleep and wake announcements, delivered on the main thread.
class SleepWakeNotifier {
public:
    virtual ~SleepWakeNotifier() = default;
    [[nodiscard]] virtual Subscription observeWillSleep(std::function<void()> observer) = 0;
    [[nodiscard]] virtual Subscription observeDidWake(std::function<void()> observer) = 0;
};

}  // namespace tb
