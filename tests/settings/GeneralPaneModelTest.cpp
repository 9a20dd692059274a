/*
 * Tests GeneralPaneModel, which sits between the General settings pane and the settings, login
 * item and permission checks. The fixture builds ConfigurationManager over an in-memory store and
 * a virtual scheduler. Tests can then write settings directly, advance time by hand, and read back
 * both the model's shown() state and the raw stored value. The fake login item and the permission
 * closures are plain fields that tests flip between calls. The last test covers
 * inputDevicesReadable on a temporary folder.
 */
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/LoginItem.h"
#include "settings/GeneralPaneModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tb;

namespace {

// A login item whose registration can be made to fail.
class FakeLoginItem final : public LoginItem {
public:
    bool enabled = false;
    // When true, setEnabled is ignored and isEnabled keeps its old answer, so a test can see that
    // the model shows the login item's real state rather than the one it asked for.
    bool refuses = false;
    [[nodiscard]] bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override {
        if (!refuses) {
            enabled = value;
        }
    }
    [[nodiscard]] bool wasLaunchedAtLogin() const override { return false; }
};

class GeneralPaneModelTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<ConfigurationManager> settings = ConfigurationManager::create(defaults, scheduler);
    FakeLoginItem loginItem;
    bool touchpadGranted = true;
    bool hotCornersGranted = true;
    // Counts touchpad permission checks, so a test can tell whether the model asked while the pane
    // was off screen.
    int touchpadChecks = 0;

    // Builds a new model on each call. The permission closures read the fixture's flags only when
    // called, so changing a flag later changes what the next check returns.
    std::unique_ptr<GeneralPaneModel> makeModel() {
        return std::make_unique<GeneralPaneModel>(*settings, loginItem, scheduler.main(),
                                                  GeneralPaneModel::PermissionChecks{
                                                      [this] {
                                                          ++touchpadChecks;
                                                          return touchpadGranted;
                                                      },
                                                      [this] { return hotCornersGranted; }});
    }
};

TEST_F(GeneralPaneModelTest, ControlsStartAsStoredAndFollowChangesMadeElsewhere) {
    settings->pageGestureThreshold.set(222);
    settings->pinchFingerCount.set(4);
    loginItem.enabled = true;
    const auto model = makeModel();
    EXPECT_TRUE(model->shown().launchAtLogin);
    EXPECT_EQ(model->shown().threshold, 222);
    EXPECT_EQ(model->shown().thresholdLabel, QStringLiteral("222 px"));
    // With four fingers stored, the pop-up selects option 2, the entry titled "4 Fingers".
    EXPECT_EQ(model->shown().pinchOptionIndex, 2);

    int changes = 0;
    const Subscription counting = model->changed.connect([&changes] { ++changes; });
    settings->isLauncherFullscreen.set(true);
    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::bottomRight});
    settings->pinchFingerCount.set(7);  // not offered: the pop-up selects nothing
    EXPECT_TRUE(model->shown().fullScreen);
    EXPECT_EQ(model->shown().corners.rawValue, HotCornerOptions::bottomRight);
    EXPECT_EQ(model->shown().pinchFingers, 7);
    EXPECT_EQ(model->shown().pinchOptionIndex, std::nullopt);
    // One notification for each of the three settings written after subscribing; the writes made
    // before the model existed are not counted.
    EXPECT_EQ(changes, 3);
}

TEST_F(GeneralPaneModelTest, SliderStoresWholeNumbersWithin40To400) {
    struct Case {
        double slider;
        double stored;
        const char* label;
    };
    // The slider value goes to the nearest whole number, with .5 going up, and is then held
    // between 40 and 400. So 172.5 gives 173 and 172.49 gives 172; 39.6 rounds to 40, 12 is raised
    // to 40, and 1000 is cut to 400.
    const Case cases[] = {{173.4, 173, "173 px"}, {172.5, 173, "173 px"}, {172.49, 172, "172 px"},
                          {39.6, 40, "40 px"},    {12, 40, "40 px"},     {1000, 400, "400 px"},
                          {399.5, 400, "400 px"}};
    const auto model = makeModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        model->setThreshold(c.slider);
        EXPECT_EQ(settings->pageGestureThreshold.get(), c.stored);
        EXPECT_EQ(defaults->value(ConfigurationManager::kPageGestureThresholdKey).toDouble(), c.stored);
        EXPECT_EQ(model->shown().thresholdLabel, QString::fromLatin1(c.label));
    }
    // The previous case left 400 stored, and after a NaN the stored value is still 400.
    model->setThreshold(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(settings->pageGestureThreshold.get(), 400);
}

TEST_F(GeneralPaneModelTest, PinchOptionsStoreTheirFingerCount) {
    struct Case {
        std::optional<int> index;
        int stored;
    };
    // Index 0 stores 0 (disabled) and indexes 1 to 3 store 3 to 5 fingers. Passing no selection
    // after 4 was stored brings it back to 0, and indexes 9 and -1 then leave 0 stored.
    const Case cases[] = {{1, 3}, {2, 4}, {3, 5}, {0, 0}, {2, 4}, {std::nullopt, 0}, {9, 0}, {-1, 0}};
    const auto model = makeModel();
    ASSERT_EQ(GeneralPaneModel::pinchOptions().size(), 4u);
    EXPECT_STREQ(GeneralPaneModel::pinchOptions()[0].title, "Disabled");
    EXPECT_STREQ(GeneralPaneModel::pinchOptions()[2].title, "4 Fingers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index.value_or(-99));
        model->choosePinchOption(c.index);
        EXPECT_EQ(settings->pinchFingerCount.get(), c.stored);
    }
}

TEST_F(GeneralPaneModelTest, EachCornerClickStoresAtOnceAndTwoClicksUndo) {
    // An unknown bit another program stored stays as it is.
    settings->hotCorners.set(HotCornerOptions{HotCornerOptions::bottomLeft | 64});
    const auto model = makeModel();
    model->toggleCorner(HotCornerOptions::topLeft);
    // Each click is written straight to the defaults store, and bits other than the clicked
    // corner, the unknown 64 included, pass through unchanged.
    EXPECT_EQ(defaults->value(ConfigurationManager::kHotCornersKey).toInt(), HotCornerOptions::topLeft | HotCornerOptions::bottomLeft | 64);
    model->toggleCorner(HotCornerOptions::topLeft);
    EXPECT_EQ(settings->hotCorners.get().rawValue, HotCornerOptions::bottomLeft | 64);
    model->toggleCorner(HotCornerOptions::bottomLeft);
    EXPECT_EQ(model->shown().corners.rawValue, 64);
}

TEST_F(GeneralPaneModelTest, LaunchAtLoginShowsWhatTheLoginItemReallyDid) {
    const auto model = makeModel();
    model->setLaunchAtLogin(true);
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_TRUE(model->shown().launchAtLogin);
    loginItem.refuses = true;
    // The fake refuses, so the login item stays enabled and the model keeps showing it checked.
    model->setLaunchAtLogin(false);
    EXPECT_TRUE(model->shown().launchAtLogin);
}

TEST_F(GeneralPaneModelTest, PermissionRowsShowOnlyWhileMissingAndArePolledWhileOnScreen) {
    hotCornersGranted = false;
    const auto model = makeModel();
    // A row appears only for a permission the checks report missing: the touchpad is granted and
    // its row is hidden, while hot corners are refused and their row shows.
    EXPECT_FALSE(model->shown().touchpadRowShown);
    EXPECT_TRUE(model->shown().hotCornerRowShown);

    model->paneAppeared();
    touchpadGranted = false;
    hotCornersGranted = true;
    // The flipped answers are picked up by the poll that runs one interval after paneAppeared.
    scheduler.advance(GeneralPaneModel::kPermissionPollInterval);
    EXPECT_TRUE(model->shown().touchpadRowShown);
    EXPECT_FALSE(model->shown().hotCornerRowShown);

    // Off screen nothing is asked; on the way back the rows are brought up to date at once.
    model->paneDisappeared();
    const int checksWhenHidden = touchpadChecks;
    touchpadGranted = true;
    scheduler.advance(seconds(10));
    EXPECT_EQ(touchpadChecks, checksWhenHidden);
    // Still shown, because the last check, made while the pane was visible, found the permission
    // missing.
    EXPECT_TRUE(model->shown().touchpadRowShown);
    model->paneAppeared();
    EXPECT_FALSE(model->shown().touchpadRowShown);
    EXPECT_TRUE(model->isPolling());
}

TEST(InputDevicesReadableTest, LooksForAnEventDeviceItCanOpen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(inputDevicesReadable(folder.path()));
    QFile other(folder.filePath(QStringLiteral("mouse0")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // A file whose name does not start with "event" does not count. An event3 file does count, and
    // a path that does not exist gives false.
    EXPECT_FALSE(inputDevicesReadable(folder.path()));
    QFile event(folder.filePath(QStringLiteral("event3")));
    ASSERT_TRUE(event.open(QIODevice::WriteOnly));
    event.close();
    EXPECT_TRUE(inputDevicesReadable(folder.path()));
    EXPECT_FALSE(inputDevicesReadable(folder.filePath(QStringLiteral("missing"))));
}

}  // namespace
