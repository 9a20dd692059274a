/*
 * Checks that ItemManagerLayoutStore raises rootPagesChanged exactly once per replacement of the
 * roots, whether it is made through the store or directly on the wrapped RudidiveItemManager. The
 * manager runs on a virtual scheduler with in-memory persistence and an empty application source.
 * Both changes are posted to the main queue and run with runReady before the count is checked.
 */
#include "launcher/ItemManagerLayoutStore.h"

#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "model/InMemoryLayoutPersistence.h"
#include "model/RudidiveItemManager.h"
#include "platform/ApplicationSource.h"

#include <gtest/gtest.h>

using namespace tb;

TEST(ItemManagerLayoutStore, EveryReplacementOfTheManagersRootsIsSignalledOnce) {
    VirtualScheduler scheduler;
    NotificationCenter notifications{scheduler.main()};
    RudidiveItemManager::Environment environment{scheduler, notifications,
                                                 std::make_shared<InMemoryLayoutPersistence>(),
                                                 std::make_shared<EmptyApplicationSource>()};
    // Printing and warnings are swallowed so the test writes no output.
    environment.print = [](const QString&) {};
    environment.warn = [](const QString&) {};
    const auto manager = RudidiveItemManager::create(std::move(environment));
    ItemManagerLayoutStore store(manager, notifications);
    int changes = 0;
    // The counter stays connected only while this Subscription lives, which here is the whole
    // test.
    const Subscription counting = store.rootPagesChanged.connect([&changes] { ++changes; });

    const RudidiveItem::List roots{
        RudidiveItem::makePage("p0", std::nullopt, {RudidiveItem::makeApp("a", QString("a"), {"a", 0, {}})})};
    scheduler.main().async([&] { store.setRootPages(roots); });
    scheduler.runReady();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.rootPages(), roots);
    // A change made on the manager directly (a merged rescan, an import) is signalled as well.
    scheduler.main().async([&] { manager->setRootPages({}); });
    scheduler.runReady();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(store.rootPages().empty());
}
