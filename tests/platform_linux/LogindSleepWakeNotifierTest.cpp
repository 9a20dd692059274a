/*
 * Checks that LogindSleepWakeNotifier turns logind's PrepareForSleep signal into separate
 * will-sleep and did-wake callbacks. PrivateBus starts a dbus-daemon and reads its address. The
 * test opens two named connections to it: one owns the login1 name and sends the signals, the
 * other is handed to the notifier. True is sent for sleep and false for wake, and the Qt event
 * loop is spun until the counters change. Resetting the wake subscription must stop wake callbacks
 * while sleep callbacks continue.
 */
#include "platform/linux/LogindSleepWakeNotifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tb {
namespace {

// A private message bus standing in for the system bus; the test plays logind on it.
class PrivateBus {
public:
    // Leaves the address empty when dbus-daemon is missing, fails to start or prints no line
    // within ten seconds; the test then skips.
    PrivateBus() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            return;
        }
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(5000)) {
            return;
        }
        const QDeadlineTimer deadline(10000);
        // Waits until a whole line is buffered; once the deadline passes, remainingTime gives 0,
        // the wait returns false and the loop ends.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Kills and waits so no daemon outlives the test.
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    [[nodiscard]] const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

TEST(LogindSleepWakeNotifierTest, PrepareForSleepTellsSleepAndWakeApart) {
    PrivateBus bus;
    if (bus.address().isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    // Distinct connection names give two separate connections that can each be closed by name at
    // the end.
    QDBusConnection listener = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-listener"));
    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-sender"));
    ASSERT_TRUE(listener.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    LogindSleepWakeNotifier notifier(listener);
    ASSERT_TRUE(notifier.isConnected());
    int sleeps = 0;
    int wakes = 0;
    Subscription sleepSubscription = notifier.observeWillSleep([&] { ++sleeps; });
    Subscription wakeSubscription = notifier.observeDidWake([&] { ++wakes; });

    // Emits PrepareForSleep from the login1 object path and manager interface with one boolean:
    // true before sleep, false after wake. A failed ASSERT here returns only from the lambda.
    auto announce = [&](bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(logind.send(signal));
    };
    auto waitFor = [&](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return done();
    };

    announce(true);
    ASSERT_TRUE(waitFor([&] { return sleeps == 1; }));
    EXPECT_EQ(wakes, 0);
    announce(false);
    ASSERT_TRUE(waitFor([&] { return wakes == 1; }));
    EXPECT_EQ(sleeps, 1);

    // After the reset the false must not count, while the true still counts as a sleep. Waiting
    // for the second sleep also gives the earlier false time to arrive, since signals from one
    // connection arrive in order.
    wakeSubscription.reset();
    announce(false);
    announce(true);
    ASSERT_TRUE(waitFor([&] { return sleeps == 2; }));
    EXPECT_EQ(wakes, 1);
    // Closes both named connections so the names are free again.
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-sender"));
}

}  // namespace
}  // namespace tb
