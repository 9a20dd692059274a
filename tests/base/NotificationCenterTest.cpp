/*
 * Tests the notification centre together with the lifetime helpers. Posting on the main queue
 * delivers at once, in the order observers were added. A post from another queue is delivered
 * later, on the main queue, and never if the centre is gone by then. Observers are held by
 * returned subscriptions, which end observation when they are reset. The LifetimeTest cases check
 * that weakly and LifetimeGuard turn a callback into a no-op once its owner or guard is gone.
 */
#include "base/Lifetime.h"
#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace tb {
namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    NotificationCenter center{scheduler.main()};
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, PostingOnTheMainQueueDeliversAtOnceInOrderOfObservers) {
    // Each returned subscription is kept in a local so the observer stays registered for the rest
    // of the test.
    auto first = center.addObserver("LauncherRootPagesDidChange", [&](const Notification&) { log.push_back("first"); });
    auto other = center.addObserver("LauncherLayoutDidReset", [&](const Notification&) { log.push_back("other"); });
    auto second = center.addObserver("LauncherRootPagesDidChange", [&](const Notification&) { log.push_back("second"); });
    center.post("LauncherRootPagesDidChange");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(NotificationCenterTest, PostingFromAnotherQueueDeliversLaterOnTheMainQueue) {
    bool deliveredOnMain = false;
    auto observer = center.addObserver("done", [&](const Notification& n) {
        deliveredOnMain = scheduler.main().isCurrent();
        log.push_back(std::any_cast<std::string>(n.object));
    });
    auto utility = scheduler.makeSerialQueue("scan");
    // "posted" is logged before "payload", which shows the post returned before delivery. runReady
    // then runs both the background block and the delivery on the main queue.
    utility->async([&] {
        center.post(Notification{"done", std::string("payload")});
        log.push_back("posted");
    });
    scheduler.runReady();
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "payload"}));
    EXPECT_TRUE(deliveredOnMain);
}

TEST_F(NotificationCenterTest, ObserversRemovedDuringADeliveryAreSkipped) {
    Subscription second;
    // Resetting second during the first delivery skips second on that post and on every later one.
    auto first = center.addObserver("n", [&](const Notification&) {
        log.push_back("first");
        second.reset();
    });
    second = center.addObserver("n", [&](const Notification&) { log.push_back("second"); });
    center.post("n");
    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(NotificationCenterTest, AnAsynchronousPostOutlivingTheCentreDoesNothing) {
    auto shortLived = std::make_unique<NotificationCenter>(scheduler.main());
    auto observer = shortLived->addObserver("n", [&](const Notification&) { log.push_back("delivered"); });
    auto queue = scheduler.makeSerialQueue("background");
    // The centre is destroyed inside the background block, after posting. The delivery already
    // queued on main must find it gone and do nothing.
    queue->async([&] {
        shortLived->post("n");
        shortLived.reset();  // gone before the main queue gets to the delivery
    });
    scheduler.runReady();
    EXPECT_TRUE(log.empty());
    observer.reset();  // ending a subscription of a destroyed centre is harmless
}

struct Owner {
    int calls = 0;
};

TEST(LifetimeTest, WeakCallbacksDoNothingOnceTheOwnerIsGone) {
    auto owner = std::make_shared<Owner>();
    // The callback holds the owner weakly and passes it as Owner& while it is alive.
    auto callback = weakly(owner, [](Owner& o, int amount) { o.calls += amount; });
    callback(2);
    EXPECT_EQ(owner->calls, 2);
    std::weak_ptr<Owner> watch = owner;
    owner.reset();
    callback(5);  // must not crash or revive the owner
    EXPECT_TRUE(watch.expired());
}

TEST(LifetimeTest, GuardedCallbacksDoNothingOnceTheGuardIsDestroyed) {
    int calls = 0;
    std::function<void()> callback;
    {
        LifetimeGuard guard;
        // The wrapped callback works while the guard exists. Once the block ends and the guard is
        // destroyed, calling it has no effect.
        callback = guard.guard([&] { ++calls; });
        callback();
    }
    callback();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tb
