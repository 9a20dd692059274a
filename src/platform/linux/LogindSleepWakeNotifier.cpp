/*
 * Relays logind's PrepareForSleep signal to registered callbacks. The constructor subscribes the
 * slot on the given bus, and add() stores each callback under a fresh id in a shared list.
 * prepareForSleep() then runs the sleep list on true and the wake list on false.
 */
#include "platform/linux/LogindSleepWakeNotifier.h"

namespace tb {

LogindSleepWakeNotifier::LogindSleepWakeNotifier(QDBusConnection bus) {
    connected_ = bus.isConnected() &&
                 bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
}

Subscription LogindSleepWakeNotifier::add(const std::shared_ptr<Observers>& observers, std::function<void()> observer) {
    const int id = nextId_++;
    observers->emplace_back(id, std::move(observer));
    std::weak_ptr<Observers> weakObservers = observers;
    // The subscription holds only a weak pointer, so cancelling after the notifier is gone does
    // nothing; otherwise it erases the entry with its id.
    return Subscription([weakObservers, id] {
        if (auto list = weakObservers.lock()) {
            std::erase_if(*list, [id](const auto& entry) { return entry.first == id; });
        }
    });
}

Subscription LogindSleepWakeNotifier::observeWillSleep(std::function<void()> observer) {
    return add(sleepObservers_, std::move(observer));
}

Subscription LogindSleepWakeNotifier::observeDidWake(std::function<void()> observer) {
    return add(wakeObservers_, std::move(observer));
}

void LogindSleepWakeNotifier::prepareForSleep(bool sleeping) {
    // Iterates a copy, so a callback that cancels a subscription does not change the list being
    // walked.
    const Observers observers = sleeping ? *sleepObservers_ : *wakeObservers_;
    for (const auto& entry : observers) {
        entry.second();
    }
}

}  // namespace tb
