/*
 * Checks ConfigurationManager over an in-memory defaults store that records each write as the list
 * of keys it held, with the scheduler's virtual clock as the time source. A new manager gives
 * defaults and records the installation date once. Stored values of the right kind are taken
 * without range checks. Each assignment is validated, announced to subscribers and saved as one
 * write of all seven settings. Changes made by another process are announced but not written back.
 * The last test drives the shortcut handlers, which hand launcher commands to the main queue.
 */
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "config/LauncherCommands.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/ShortcutRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tb {
namespace {

using Keys = ConfigurationManager;

class ConfigurationManagerTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();

    // Each call builds a manager over whatever store the fixture holds at that moment, so tests
    // that replace store call make afterwards.
    std::shared_ptr<ConfigurationManager> make() { return ConfigurationManager::create(store, scheduler.clock()); }
};

TEST_F(ConfigurationManagerTest, AnEmptyStoreGivesTheDefaultsAndRecordsTheInstallation) {
    // The clock is moved before creation, so matching scheduler.now() shows the date is read from
    // the injected clock when the manager is made.
    scheduler.advance(seconds(42));
    auto settings = make();
    EXPECT_EQ(settings->rows.get(), 5.0);
    EXPECT_EQ(settings->columns.get(), 7.0);
    EXPECT_FALSE(settings->isLauncherFullscreen.get());
    EXPECT_FALSE(settings->hasCompletedOnboarding.get());
    // Zero is the pinch gesture's off value.
    EXPECT_EQ(settings->pinchFingerCount.get(), 0);
    EXPECT_TRUE(settings->hotCorners.get().isEmpty());
    EXPECT_EQ(settings->pageGestureThreshold.get(), 150.0);
    ASSERT_TRUE(settings->installedDate().has_value());
    EXPECT_EQ(*settings->installedDate(), scheduler.now());
    // Only the installation date is written at creation.
    ASSERT_EQ(store->writes().size(), 1u);
    EXPECT_EQ(store->writes()[0], QStringList{Keys::kInstalledDateKey});
}

TEST_F(ConfigurationManagerTest, TheInstallationDateIsWrittenOnlyOnce) {
    auto first = make();
    const QDateTime installed = *first->installedDate();
    scheduler.advance(seconds(3600));
    // A second manager an hour later finds the date already stored and keeps it.
    auto second = make();
    EXPECT_EQ(*second->installedDate(), installed);

    // A key holding something else is left alone and reads as no date.
    store->setValue(Keys::kInstalledDateKey, QStringLiteral("last week"));
    auto third = make();
    EXPECT_FALSE(third->installedDate().has_value());
    EXPECT_EQ(store->value(Keys::kInstalledDateKey).toString(), QStringLiteral("last week"));
}

TEST_F(ConfigurationManagerTest, StoredValuesAreReadByKindAndTakenAsTheyAre) {
    struct Case {
        QString key;
        QVariant stored;
        double expected;  // as read through the matching setting
    };
    // Reading rules, case by case. A value of the setting's own kind is kept as stored, even rows
    // of 3. Text or a Boolean for a decimal setting falls back to the default 5. An integer
    // setting accepts a double only when it is whole, so 3.0 reads as 3, while 2.5 and 2 to the
    // 40th, too large to fit, read as the default 0. Hot corners read an integer as its raw flags
    // and a list as 0.
    const std::vector<Case> cases = {
        {Keys::kRowsKey, qint64(3), 3},                         // out of range, kept until the next assignment
        {Keys::kRowsKey, 8.5, 8.5},
        {Keys::kRowsKey, QStringLiteral("6"), 5},               // a text is of another kind
        {Keys::kRowsKey, true, 5},                              // so is a Boolean
        {Keys::kColumnsKey, qint64(12), 12},
        {Keys::kPageGestureThresholdKey, 1000.25, 1000.25},
        {Keys::kPinchFingerCountKey, QStringLiteral("four"), 0},
        {Keys::kPinchFingerCountKey, 3.0, 3},                   // converts exactly to an integer
        {Keys::kPinchFingerCountKey, 2.5, 0},                   // does not
        {Keys::kPinchFingerCountKey, qint64(1) << 40, 0},       // does not fit
        {Keys::kHotCornersKey, qint64(9), 9},
        {Keys::kHotCornersKey, QVariantList{}, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a store holding only its key, so the other settings keep their
        // defaults.
        store = std::make_shared<InMemoryDefaultsStore>(QVariantMap{{c.key, c.stored}});
        auto settings = make();
        // Picks the getter for the case's key; hot corners are compared through their raw integer.
        const double actual = c.key == Keys::kRowsKey                    ? settings->rows.get()
                              : c.key == Keys::kColumnsKey               ? settings->columns.get()
                              : c.key == Keys::kPageGestureThresholdKey  ? settings->pageGestureThreshold.get()
                              : c.key == Keys::kPinchFingerCountKey      ? settings->pinchFingerCount.get()
                                                                         : settings->hotCorners.get().rawValue;
        EXPECT_EQ(actual, c.expected) << qPrintable(c.key) << " = " << qPrintable(c.stored.toString());
    }
}

TEST_F(ConfigurationManagerTest, BooleansUseTheBooleanReading) {
    store = std::make_shared<InMemoryDefaultsStore>(
        QVariantMap{{Keys::kFullscreenKey, qint64(1)}, {Keys::kHasCompletedOnboardingKey, QStringLiteral("no")}});
    auto settings = make();
    // An integer 1 reads as true and the text "no" as false.
    EXPECT_TRUE(settings->isLauncherFullscreen.get());
    EXPECT_FALSE(settings->hasCompletedOnboarding.get());
}

TEST_F(ConfigurationManagerTest, AssignmentsAreValidatedAnnouncedAndSaved) {
    struct Case {
        Setting<double> ConfigurationManager::*setting;
        QString key;
        double assigned;
        std::vector<double> announced;  // after the current value delivered on subscribing
        double stored;
    };
    // As these cases show, rows above 9 become 9 while 5.5 stays, and columns below 6 become 6.
    // The gesture threshold is rounded and held between 40 and 400: 150.5 gives 151, 20 and -150.5
    // give 40, and 1000 gives 400. A corrected value is announced after the one assigned.
    const std::vector<Case> cases = {
        {&ConfigurationManager::rows, Keys::kRowsKey, 12, {12, 9}, 9},
        {&ConfigurationManager::rows, Keys::kRowsKey, 7, {7}, 7},
        {&ConfigurationManager::rows, Keys::kRowsKey, 5.5, {5.5}, 5.5},
        {&ConfigurationManager::columns, Keys::kColumnsKey, 4, {4, 6}, 6},
        {&ConfigurationManager::pageGestureThreshold, Keys::kPageGestureThresholdKey, 150.5, {150.5, 151}, 151},
        {&ConfigurationManager::pageGestureThreshold, Keys::kPageGestureThresholdKey, -150.5, {-150.5, 40}, 40},
        {&ConfigurationManager::pageGestureThreshold, Keys::kPageGestureThresholdKey, 20, {20, 40}, 40},
        {&ConfigurationManager::pageGestureThreshold, Keys::kPageGestureThresholdKey, 1000, {1000, 400}, 400},
        {&ConfigurationManager::pageGestureThreshold, Keys::kPageGestureThresholdKey, 200, {200}, 200},
    };
    for (const Case& c : cases) {
        store = std::make_shared<InMemoryDefaultsStore>();
        auto settings = make();
        // The pointer to member picks which Setting the case drives.
        Setting<double>& setting = (*settings).*(c.setting);
        std::vector<double> announced;
        auto subscription = setting.subscribe([&](const double& value) { announced.push_back(value); });
        // Subscribing delivers the current value at once; clearing the log leaves only what the
        // assignment announces.
        announced.clear();
        const std::size_t writesBefore = store->writes().size();

        setting.set(c.assigned);

        EXPECT_EQ(announced, c.announced) << qPrintable(c.key) << " := " << c.assigned;
        EXPECT_EQ(setting.get(), c.stored);
        EXPECT_EQ(store->value(c.key).toDouble(), c.stored) << qPrintable(c.key) << " := " << c.assigned;
        // Even when two values are announced, a single write follows.
        EXPECT_EQ(store->writes().size(), writesBefore + 1) << "only the validated value is saved";
    }
}

TEST_F(ConfigurationManagerTest, EveryAssignmentRewritesAllSevenSettings) {
    auto settings = make();
    const QStringList allSeven = {Keys::kColumnsKey,       Keys::kFullscreenKey,           Keys::kHasCompletedOnboardingKey,
                                  Keys::kHotCornersKey,    Keys::kPageGestureThresholdKey, Keys::kPinchFingerCountKey,
                                  Keys::kRowsKey};
    settings->isLauncherFullscreen.set(true);
    settings->pinchFingerCount.set(4);
    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::topLeft | HotCornerOptions::bottomRight});
    settings->hasCompletedOnboarding.set(true);
    // There is one write at creation plus one per assignment; the loop skips the first, which
    // holds only the installation date.
    ASSERT_EQ(store->writes().size(), 5u);
    for (std::size_t i = 1; i < store->writes().size(); ++i) {
        QStringList written = store->writes()[i];
        // Sorted because the order of keys within a write is not part of what is checked.
        written.sort();
        EXPECT_EQ(written, allSeven);
    }
    // The two flags are stored as their combined raw integer, 9 here.
    EXPECT_EQ(store->value(Keys::kHotCornersKey).toLongLong(), 9);
    EXPECT_EQ(store->value(Keys::kPinchFingerCountKey).toLongLong(), 4);
    EXPECT_TRUE(store->value(Keys::kFullscreenKey).toBool());
}

TEST_F(ConfigurationManagerTest, AnAssignmentKeepsWhatAnotherProcessStoredUnderTheOtherKeys) {
    auto settings = make();
    settings->rows.set(6);
    // Another process stores columns; this store has not taken it in yet.
    store->setValue(Keys::kColumnsKey, qint64(8));
    // setValue on the store does not notify the manager. The next assignment still writes all
    // seven keys, and columns must come out as 8, not the 7 the manager last held.
    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::topRight});

    EXPECT_EQ(store->value(Keys::kColumnsKey).toLongLong(), 8) << "the other process's update was lost";
    EXPECT_EQ(store->value(Keys::kRowsKey).toDouble(), 6.0);
    EXPECT_EQ(store->value(Keys::kHotCornersKey).toLongLong(), 2);
    QStringList written = store->writes().back();
    EXPECT_EQ(written.size(), 7) << "all seven keys are still written";
}

TEST_F(ConfigurationManagerTest, ValuesChangedByAnotherProcessAreAnnouncedButNotWrittenBack) {
    auto settings = make();
    std::vector<double> rows;
    auto subscription = settings->rows.subscribe([&](const double& value) { rows.push_back(value); });
    int objectChanges = 0;
    auto any = settings->observeChanges([&] { ++objectChanges; });
    const std::size_t writesBefore = store->writes().size();

    // changeExternally notifies the manager. Rows goes from the subscribed 5 to 12, taken as
    // stored with no range check, while columns stays 7, so the object-wide observer fires once
    // for the whole change.
    store->changeExternally({{Keys::kRowsKey, qint64(12)}, {Keys::kColumnsKey, qint64(7)}});

    EXPECT_EQ(rows, (std::vector<double>{5, 12})) << "taken as stored, like at start-up";
    EXPECT_EQ(objectChanges, 1) << "columns did not change";
    EXPECT_EQ(store->writes().size(), writesBefore);
}

class FakeRegistry : public ShortcutRegistry {
public:
    // Keeps the last handler registered per name; release calls it directly, and at() throws for a
    // name that was never registered.
    void onKeyUp(const QString& name, std::function<void()> handler) override { handlers[name] = std::move(handler); }
    void release(const QString& name) { handlers.at(name)(); }
    std::map<QString, std::function<void()>> handlers;
};

class RecordingCommands : public LauncherCommands {
public:
    // Each command appends its name; both visibility queries answer false.
    void toggleLauncher() override { log.push_back("toggle"); }
    void nextPage() override { log.push_back("next"); }
    void previousPage() override { log.push_back("previous"); }
    void showLauncher() override { log.push_back("show"); }
    void hideLauncherAnimated() override { log.push_back("hide"); }
    bool isLauncherVisible() const override { return false; }
    bool isClosingWithAnimation() const override { return false; }
    std::vector<std::string> log;
};

TEST_F(ConfigurationManagerTest, ShortcutReleasesRunTheirCommandsOnTheMainQueue) {
    auto settings = make();
    FakeRegistry registry;
    RecordingCommands commands;
    LauncherCommands* delegate = &commands;
    // The lambda reads delegate each time it is called, so setting delegate later changes where
    // commands go or stops them.
    settings->registerShortcutHandlers(registry, scheduler.main(), [&] { return delegate; });
    ASSERT_EQ(registry.handlers.size(), 3u);

    auto keyboardThread = scheduler.makeSerialQueue("keyboard");
    // Releases come from a serial queue standing in for the keyboard thread; the commands are
    // posted to main and appear only after runReady.
    keyboardThread->async([&] {
        registry.release(Keys::kToggleLauncherShortcut);
        registry.release(Keys::kNextPageShortcut);
        registry.release(Keys::kPreviousPageShortcut);
        EXPECT_TRUE(commands.log.empty()) << "actions wait for the main queue";
    });
    scheduler.runReady();
    EXPECT_EQ(commands.log, (std::vector<std::string>{"toggle", "next", "previous"}));

    // Without a delegate (no launcher yet) a release does nothing.
    delegate = nullptr;
    registry.release(Keys::kNextPageShortcut);
    scheduler.runReady();
    EXPECT_EQ(commands.log.size(), 3u);

    // Once the settings store is gone the handlers do nothing.
    delegate = &commands;
    // Dropping the test's only reference destroys the manager; a release afterwards must post
    // nothing that reaches the commands.
    settings.reset();
    registry.release(Keys::kToggleLauncherShortcut);
    scheduler.runReady();
    EXPECT_EQ(commands.log.size(), 3u);
}

}  // namespace
}  // namespace tb
