/*
 * Tests the delivery rules of Observable and Signal. A new subscriber hears the current value at
 * once, and then every assignment, including assignments of an equal value. A subscription that is
 * reset hears nothing more, even when it is reset partway through a delivery, and it may outlive
 * the value. An assignment made by a subscriber during a delivery replaces the rest of that
 * delivery. A slot connected to a Signal during a notification waits for the next one.
 */
#include "base/Observable.h"
#include "base/Signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tb {
namespace {

TEST(ObservableTest, SubscribingDeliversTheCurrentValueThenEveryAssignment) {
    Observable<int> rows(5);
    std::vector<int> seen;
    auto subscription = rows.subscribe([&](const int& value) { seen.push_back(value); });
    rows.set(6);
    rows.set(6);  // equal assignments are announced too
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 6}));
}

TEST(ObservableTest, EndedSubscriptionsHearNothing) {
    Observable<int> value(0);
    std::vector<int> seen;
    auto subscription = value.subscribe([&](const int& v) { seen.push_back(v); });
    subscription.reset();
    value.set(1);
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_EQ(value.subscriberCount(), 0u);
}

TEST(ObservableTest, ASubscriberRemovedDuringADeliveryIsNotCalledAfterwards) {
    Observable<int> value(0);
    std::vector<std::string> calls;
    Subscription second;
    auto first = value.subscribe([&](const int& v) {
        calls.push_back("first " + std::to_string(v));
        if (v == 1) {
            second.reset();
        }
    });
    second = value.subscribe([&](const int& v) { calls.push_back("second " + std::to_string(v)); });
    // Resetting second while the value 1 is being delivered keeps second from hearing 1.
    value.set(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0", "second 0", "first 1"}));
}

TEST(ObservableTest, AnAssignmentFromASubscriberOvertakesTheOlderDelivery) {
    // A subscriber that corrects out-of-range values: later subscribers hear only the corrected
    // value, never the raw one after it.
    Observable<int> value(5);
    std::vector<int> seen;
    auto clamp = value.subscribe([&](const int& v) {
        if (v > 9) {
            value.set(9);
        }
    });
    auto watcher = value.subscribe([&](const int& v) { seen.push_back(v); });
    // Here is how 12 is handled. clamp hears 12 and sets 9, so both subscribers hear 9. The
    // unfinished delivery of 12 to watcher is then dropped, leaving only 5 and 9.
    value.set(12);
    EXPECT_EQ(value.get(), 9);
    EXPECT_EQ(seen, (std::vector<int>{5, 9}));
}

TEST(ObservableTest, SubscriptionsMayOutliveTheValue) {
    Subscription subscription;
    {
        Observable<int> value(0);
        subscription = value.subscribe([](const int&) {});
    }
    subscription.reset();  // must not touch the destroyed value
    EXPECT_FALSE(subscription.isActive());
}

TEST(SignalTest, SlotsConnectedDuringANotificationWaitForTheNextOne) {
    Signal<int> signal;
    std::vector<int> late;
    Subscription lateSubscription;
    auto first = signal.connect([&](const int&) {
        // The isActive check makes sure the late slot is connected only once, during the first
        // notify.
        if (!lateSubscription.isActive()) {
            lateSubscription = signal.connect([&](const int& v) { late.push_back(v); });
        }
    });
    signal.notify(1);
    signal.notify(2);
    EXPECT_EQ(late, std::vector<int>{2});
}

}  // namespace
}  // namespace tb
