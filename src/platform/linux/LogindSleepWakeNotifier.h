#pragma once

#include "platform/SleepWakeNotifier.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace tb {

// Sleep and wake from systemd-logind: its PrepareForSleep signal on the system bus says true
// before the machine sleeps and false after it woke. Without logind (or without a system bus)
// nothing is ever announced. Main thread only.
class LogindSleepWakeNotifier : public QObject, public SleepWakeNotifier {
    Q_OBJECT
public:
    explicit LogindSleepWakeNotifier(QDBusConnection bus = QDBusConnection::systemBus());

    [[nodiscard]] Subscription observeWillSleep(std::function<void()> observer) override;
    [[nodiscard]] Subscription observeDidWake(std::function<void()> observer) override;
    [[nodiscard]] bool isConnected() const { return connected_; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    using Observers = std::vector<std::pair<int, std::function<void()>>>;
    Subscription add(const std::shared_ptr<Observers>& observers, std::function<void()> observer);

    std::shared_ptr<Observers> sleepObservers_ = std::make_shared<Observers>();
    std::shared_ptr<Observers> wakeObservers_ = std::make_shared<Observers>();
    int nextId_ = 0;
    bool connected_ = false;
};

}  // namespace tb
