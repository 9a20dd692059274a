/*
 * Checks hot-corner zones and the detector that watches the pointer. Plain tests call
 * triggerCorners, which keeps only the selected display corners not covered by another display,
 * and hitTest, which maps a point to a zone. The fixture tests drive HotCornerDetector through the
 * fakes: pointer events from FakePointerTap, queued work run by VirtualScheduler, display changes
 * and trust toggles. Each fired corner bit is recorded in order.
 */
#include "input/HotCornerDetector.h"

#include "FakePlatform.h"
#include "base/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

using hot_corners::Corner;

// Zones as "DISPLAY:corner" words, in order.
QStringList describe(const std::vector<hot_corners::TriggerCorner>& zones) {
    QStringList words;
    for (const auto& zone : zones) {
        // Corners keep triggerCorners' output order, so the tests compare whole lists.
        words << QStringLiteral("%1:%2").arg(zone.displayID).arg(hot_corners::cornerName(zone.corner));
    }
    return words;
}

TEST(HotCornerZonesTest, OnlyCornersOnTheOutsideOfTheDesktopAreZones) {
    // Rect::make takes x, y, width and height. `right` spans x 1920–3200, flush with `left`.
    // `rightLower` spans y 300–1324, so its top-left (1920,300) lies on left's right edge, and
    // left's bottom-right (1920,1080) lies on its left edge.
    const Rect left = Rect::make(0, 0, 1920, 1080);
    const Rect right = Rect::make(1920, 0, 1280, 1080);
    const Rect rightLower = Rect::make(1920, 300, 1280, 1024);
    const Rect below = Rect::make(0, 1080, 1920, 1080);
    const struct {
        const char* name;
        std::vector<DisplayInfo> displays;
        int corners;
        QStringList zones;
    } cases[] = {
        {"single display, bottom-right only", {{1, left}}, HotCornerOptions::bottomRight, {"1:bottomRight"}},
        {"single display, all", {{1, left}}, 15, {"1:topLeft", "1:topRight", "1:bottomLeft", "1:bottomRight"}},
        {"side by side, top aligned: shared edge hidden",
         {{1, left}, {2, right}},
         15,
         {"1:topLeft", "1:bottomLeft", "2:topRight", "2:bottomRight"}},
        {"right display lower: its top-left and the left's bottom-right are covered",
         {{1, left}, {2, rightLower}},
         15,
         {"1:topLeft", "1:topRight", "1:bottomLeft", "2:topRight", "2:bottomLeft", "2:bottomRight"}},
        {"stacked", {{1, left}, {2, below}}, 15, {"1:topLeft", "1:topRight", "2:bottomLeft", "2:bottomRight"}},
        {"an empty display hides nothing and has no zones",
         {{1, left}, {2, Rect::make(1920, 0, 0, 0)}, {3, Rect::make(1920, 0, 1280, 0)}},
         HotCornerOptions::topRight,
         {"1:topRight"}},
        {"nothing selected", {{1, left}}, 0, {}},
    };
    // Selections are bit sets: topLeft 1, topRight 2, bottomRight 8, and 15 selects all four
    // corners.
    for (const auto& c : cases) {
        EXPECT_EQ(describe(hot_corners::triggerCorners(c.displays, HotCornerOptions{c.corners})), c.zones) << c.name;
    }
}

TEST(HotCornerZonesTest, ZonesAreTenPointSquaresWithInclusiveEdges) {
    // The display covers x 100–900 and y 50–650, so its corners are (100,50), (900,50), (100,650)
    // and (900,650).
    const auto zones = hot_corners::triggerCorners({{7, Rect::make(100, 50, 800, 600)}}, HotCornerOptions{15});
    const struct {
        Point point;
        std::optional<Corner> corner;
    } cases[] = {
        {{100, 50}, Corner::topLeft},     {{110, 60}, Corner::topLeft}, {{110.5, 60}, std::nullopt},
        {{890, 50}, Corner::topRight},    {{889.9, 50}, std::nullopt},  {{900, 650}, Corner::bottomRight},
        {{110, 640}, Corner::bottomLeft}, {{110, 639}, std::nullopt},   {{500, 300}, std::nullopt},
    };
    // Hits include the far edge of each 10-point square: (110,60) is exactly 10 from the top-left
    // and hits, while 110.5 misses. The top-right square starts at x 890, so 889.9 misses. The
    // bottom-left square starts at y 640, so 639 misses.
    for (const auto& c : cases) {
        const auto hit = hot_corners::hitTest(zones, c.point);
        // Reduces a hit to its corner, or to nullopt, so it compares directly with the expected
        // value.
        EXPECT_EQ(hit ? std::optional<Corner>(hit->corner) : std::nullopt, c.corner) << c.point.x << "," << c.point.y;
    }
}

// Display 2 spans x -1000–0 and y 800–1600, so its top-right is display 1's bottom-left point
// (0,800).
TEST(HotCornerZonesTest, AZoneNeverReachesOntoADisplayTouchingOnlyAtTheCorner) {
    // The second display meets the first only at the first one's bottom-left point: both of
    // those corners are exposed, and each zone stays on its own display.
    const auto zones =
        hot_corners::triggerCorners({{1, Rect::make(0, 0, 1000, 800)}, {2, Rect::make(-1000, 800, 1000, 800)}},
                                    HotCornerOptions{HotCornerOptions::bottomLeft | HotCornerOptions::topRight});
    ASSERT_EQ(describe(zones), QStringList({"1:topRight", "1:bottomLeft", "2:topRight", "2:bottomLeft"}));
    EXPECT_FALSE(hot_corners::hitTest(zones, {-500, 1200}).has_value()) << "the middle of the second display";
    EXPECT_FALSE(hot_corners::hitTest(zones, {-5000, 5000}).has_value()) << "beyond every display";
    // (3,797) lies in display 1's bottom-left square and (-3,803) in display 2's top-right square,
    // so the shared point splits by display.
    EXPECT_EQ(hot_corners::hitTest(zones, {3, 797})->displayID, 1u);
    EXPECT_EQ(hot_corners::hitTest(zones, {-3, 803})->displayID, 2u);
}

class HotCornerDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One 1000×800 display at the origin. The braces fill the detector's environment in the
        // order scheduler, displays, tap, trust.
        displays.displays = std::vector<DisplayInfo>{{1, Rect::make(0, 0, 1000, 800)}};
        detector = HotCornerDetector::create({&scheduler, &displays, &tap, &trust});
        detector->onHotCorner = [this](HotCornerOptions bit) { fired.push_back(bit.rawValue); };
    }
    void move(double x, double y, PointerTapEvent::Type type = PointerTapEvent::Type::mouseMoved) {
        tap.move(x, y, type);
        // Running the ready work lets the detector act on what the tap handler queued, so `fired`
        // is up to date after each move.
        scheduler.runReady();
    }

    VirtualScheduler scheduler;
    test::FakeDisplays displays;
    test::FakePointerTap tap;
    test::FakeTrust trust;
    std::shared_ptr<HotCornerDetector> detector;
    std::vector<int> fired;
};

TEST_F(HotCornerDetectorTest, APointerFiresOnceInACornerAndAgainAfterLeavingEveryZone) {
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft | HotCornerOptions::bottomRight};
    // Starting with a prompt asks the permission once; with trust granted, the tap is installed at
    // once.
    detector->start(true);
    EXPECT_EQ(trust.prompts, 1);
    ASSERT_TRUE(tap.isInstalled());
    move(500, 400);
    move(3, 4);
    move(1, 1);
    move(0, 0);
    // (3,4) enters the top-left square and fires 1. (1,1) and (0,0) stay inside it and fire
    // nothing.
    EXPECT_EQ(fired, std::vector<int>({1}));
    move(5, 300);  // out of the zone: re-armed
    move(2, 2);
    // Straight from one corner to another fires the new one; a drag counts like a move.
    move(995, 795, PointerTapEvent::Type::leftMouseDragged);
    move(999, 799, PointerTapEvent::Type::otherMouseDragged);
    move(999, 700);  // a corner that is not selected
    // (5,300) leaves every zone and re-arms the detector, so (2,2) fires 1 again. The drag to
    // (995,795) enters bottom-right and fires 8, and (999,799) stays there.
    EXPECT_EQ(fired, std::vector<int>({1, 1, 8}));
}

TEST_F(HotCornerDetectorTest, ChangingTheSelectionRebuildsTheZonesAndClearsTheActiveCorner) {
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft};
    detector->start(false);
    move(0, 0);
    EXPECT_EQ(fired, std::vector<int>({1}));
    // As the owner does when the setting changes.
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft | HotCornerOptions::topRight};
    // Without this clear, the move to (1,1) would count as staying in the corner already active
    // and would not fire.
    detector->clearActiveCorner();
    detector->refreshDisplayBounds();
    detector->start(true);
    // Two selected bits on one display give two zones.
    EXPECT_EQ(detector->triggerCorners().size(), 2u);
    move(1, 1);  // still in the same corner, but the active corner was cleared
    EXPECT_EQ(fired, std::vector<int>({1, 1}));

    // A new display arrangement is picked up when the list announces it.
    displays.displays = std::vector<DisplayInfo>{{1, Rect::make(0, 0, 1000, 800)}, {2, Rect::make(1000, 0, 500, 800)}};
    ASSERT_TRUE(displays.changed);
    // Calling the stored observer stands in for the platform's change notice.
    displays.changed();
    // Display 2 spans x 1000–1500 flush on the right, so display 1's top-right is now covered. The
    // two zones are display 1's top-left and display 2's top-right.
    EXPECT_EQ(detector->triggerCorners().size(), 2u);
    move(1499, 0);
    // (1499,0) lies in display 2's top-right square, so bit 2 fires.
    EXPECT_EQ(fired, std::vector<int>({1, 1, 2}));
}

TEST_F(HotCornerDetectorTest, WithoutTrustNothingIsWatchedAndTheMonitorFollowsTheTrust) {
    trust.trusted = false;
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft};
    // Without trust, no tap is installed, but a monitor keeps checking the trust on each
    // one-second tick.
    detector->start(true);
    EXPECT_FALSE(tap.isInstalled());
    EXPECT_TRUE(detector->isPermissionMonitorRunning());

    trust.trusted = true;
    scheduler.advance(seconds(1));
    EXPECT_TRUE(tap.isInstalled());
    // Only the call from start(true) prompted; the tick checked without a prompt.
    EXPECT_EQ(trust.prompts, 1) << "the monitor installs the tap without prompting";

    move(0, 0);
    trust.trusted = false;
    scheduler.advance(seconds(1));
    EXPECT_FALSE(tap.isInstalled());
    // Losing trust at a tick removes the tap and forgets the active corner.
    EXPECT_FALSE(detector->activeCorner().has_value());

    // Trust withdrawn between ticks: the next movement removes the tap itself.
    trust.trusted = true;
    scheduler.advance(seconds(1));
    ASSERT_TRUE(tap.isInstalled());
    trust.trusted = false;
    move(0, 0);
    // The movement handler checks trust itself, removes the tap and fires nothing, so `fired`
    // still holds only the first 1.
    EXPECT_FALSE(tap.isInstalled());
    EXPECT_EQ(fired, std::vector<int>({1}));
}

TEST_F(HotCornerDetectorTest, ADisabledTapIsEnabledAgainAndAFailedTapIsRetriedOnTheNextTick) {
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft};
    detector->start(false);
    move(0, 0, PointerTapEvent::Type::tapDisabledByTimeout);
    move(0, 0, PointerTapEvent::Type::tapDisabledByUserInput);
    // Each disable event re-enables the tap once and never fires, even at a corner point.
    EXPECT_EQ(tap.enables, 2);
    EXPECT_TRUE(fired.empty());

    detector->stop();
    EXPECT_FALSE(tap.isInstalled());
    // Stopping removes the tap and empties the zones.
    EXPECT_TRUE(detector->triggerCorners().empty());
    tap.failInstall = true;
    detector->start(false);
    EXPECT_FALSE(tap.isInstalled());
    tap.failInstall = false;
    scheduler.advance(seconds(1));
    // The one-second tick retries the failed install.
    EXPECT_TRUE(tap.isInstalled());
}

TEST_F(HotCornerDetectorTest, AnUnreadableDisplayListOrNoSelectionGivesNoZones) {
    detector->selectedCorners = HotCornerOptions{15};
    displays.displays = std::nullopt;
    // An unreadable display list yields no zones, so even (0,0) fires nothing.
    detector->start(false);
    EXPECT_TRUE(detector->triggerCorners().empty());
    move(0, 0);
    EXPECT_TRUE(fired.empty());

    detector->stop();
    detector->selectedCorners = HotCornerOptions{};
    detector->start(false);
    // With no corner selected, start installs no tap at all.
    EXPECT_FALSE(tap.isInstalled());
}

TEST_F(HotCornerDetectorTest, ReportsAfterTheDetectorIsGoneAreDropped) {
    detector->selectedCorners = HotCornerOptions{HotCornerOptions::topLeft};
    detector->start(false);
    tap.move(0, 0);  // queued on the main queue
    detector.reset();
    // The queued move runs only after the detector is gone, so it reports nothing, and the tap was
    // already removed.
    scheduler.runReady();
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(tap.isInstalled());
}

}  // namespace
}  // namespace tb
