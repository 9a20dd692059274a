/*
 * Tests EvdevContactConverter, which takes evdev multitouch events (slot choice, tracking id,
 * position) and, at each report event, gives a ContactFrame of the touching contacts. Positions
 * are normalized to the pad's axis ranges, with y flipped so the bottom edge is 0. The tests also
 * cover EvdevRecording, which parses a text recording of axis and event lines and replays it into
 * frames. Malformed lines in a recording fail with their line number.
 */
#include "platform/EvdevContactConverter.h"
#include "platform/EvdevRecording.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tb {
namespace {

using namespace evdev_codes;

// Every event is stamped at second 1 plus usec microseconds, so report(500) gives the timestamp
// 1.0005.
EvdevEvent abs(std::uint16_t code, std::int32_t value, std::int64_t usec = 0) {
    return {1, usec, kEvAbs, code, value};
}
EvdevEvent report(std::int64_t usec) {
    return {1, usec, kEvSyn, kSynReport, 0};
}

// x spans 100 to 1100 and y spans 0 to 500, each with 10 as the third field. As traced below, x =
// 600 gives (600 − 100) / 10 = 50 mm.
EvdevContactConverter::Axes padAxes() {
    EvdevContactConverter::Axes axes;
    axes.x = {100, 1100, 10};
    axes.y = {0, 500, 10};
    axes.slotCount = 5;
    return axes;
}

// Feeds the events and returns the frames they complete.
std::vector<ContactFrame> run(EvdevContactConverter& converter, const std::vector<EvdevEvent>& events) {
    std::vector<ContactFrame> frames;
    for (const EvdevEvent& event : events) {
        if (auto frame = converter.feed(event)) {
            frames.push_back(*frame);
        }
    }
    return frames;
}

// EXPECT rather than ASSERT, because the function returns a value. A file that fails to open gives
// empty data to parse.
Result<EvdevRecording> loadRecording(const char* name) {
    QFile file(QStringLiteral(TILEBLOOM_TEST_FIXTURES "/platform/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return EvdevRecording::parse(file.readAll());
}

// In frame 1, slot 0 at x 100 and y 500 gives 0 and 0. Slot 3 at x 600 gives (600 − 100) / 1000 =
// 0.5, and y 125 gives 1 − 125 / 500 = 0.75. State 4 marks a touching contact.
TEST(EvdevContactConverterTest, SlotsBecomeTouchingContactsNormalizedToThePad) {
    EvdevContactConverter converter(padAxes());
    const auto frames = run(converter, {
                                           abs(kAbsMtSlot, 0),
                                           abs(kAbsMtTrackingId, 7),
                                           abs(kAbsMtPositionX, 100),
                                           abs(kAbsMtPositionY, 500),
                                           abs(kAbsMtSlot, 3),
                                           abs(kAbsMtTrackingId, 8),
                                           abs(kAbsMtPositionX, 600),
                                           abs(kAbsMtPositionY, 125),
                                           report(500),
                                           // Slot 3 moves; slot 0 keeps its place.
                                           abs(kAbsMtPositionX, 1100),
                                           report(12500),
                                           // Slot 0 lifts.
                                           abs(kAbsMtSlot, 0),
                                           abs(kAbsMtTrackingId, -1),
                                           report(25000),
                                           abs(kAbsMtSlot, 3),
                                           abs(kAbsMtTrackingId, -1),
                                           report(37500),
                                       });
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].frame, 1);
    EXPECT_DOUBLE_EQ(frames[0].timestamp, 1.0005);
    ASSERT_EQ(frames[0].touches.size(), 2u);
    const MTTouch& first = frames[0].touches[0];
    EXPECT_EQ(first.identifier, 7);
    EXPECT_EQ(first.fingerID, 0);
    EXPECT_EQ(first.state, 4);
    EXPECT_EQ(first.normalizedX, 0.0f);
    EXPECT_EQ(first.normalizedY, 0.0f);  // the bottom edge
    EXPECT_EQ(first.frame, 1);
    const MTTouch& second = frames[0].touches[1];
    EXPECT_EQ(second.fingerID, 3);
    EXPECT_EQ(second.normalizedX, 0.5f);
    EXPECT_EQ(second.normalizedY, 0.75f);
    EXPECT_EQ(second.absoluteX, 50.0f);  // millimetres from the pad's left edge

    // No slot event came before the move, so it applies to slot 3, the last selected. Slot 0 keeps
    // its x of 0.
    EXPECT_EQ(frames[1].touches[1].normalizedX, 1.0f);
    EXPECT_EQ(frames[1].touches[0].normalizedX, 0.0f);
    ASSERT_EQ(frames[2].touches.size(), 1u);
    EXPECT_EQ(frames[2].touches[0].identifier, 8);
    // The frame counter goes on counting when no contacts remain: the fourth report is frame 4.
    EXPECT_TRUE(frames[3].touches.empty());
    EXPECT_EQ(frames[3].frame, 4);
}

// Slot 9 lies outside the five slots and slot −1 is negative, so they and the events sent while
// they were selected leave no contact. Slot 1's x of 99999 clamps to 1. Its y of −40 would give 1
// − (−40 / 500) = 1.08 and clamps to 1.
TEST(EvdevContactConverterTest, OutOfRangeSlotsAndValuesDoNotBreakTheFrame) {
    EvdevContactConverter converter(padAxes());
    const auto frames = run(converter, {
                                           abs(kAbsMtSlot, 9),
                                           abs(kAbsMtTrackingId, 1),
                                           abs(kAbsMtPositionX, 500),
                                           abs(kAbsMtSlot, -1),
                                           abs(kAbsMtTrackingId, 2),
                                           abs(kAbsMtSlot, 1),
                                           abs(kAbsMtTrackingId, 3),
                                           abs(kAbsMtPositionX, 99999),
                                           abs(kAbsMtPositionY, -40),
                                           report(0),
                                       });
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].touches.size(), 1u);
    EXPECT_EQ(frames[0].touches[0].normalizedX, 1.0f);
    EXPECT_EQ(frames[0].touches[0].normalizedY, 1.0f);

    // A pad that announces no range gives positions of 0 rather than a division by zero.
    EvdevContactConverter flat(EvdevContactConverter::Axes{});
    // Without any slot event the contact still appears, so the converter starts with a usable
    // current slot.
    const auto flatFrames = run(flat, {abs(kAbsMtTrackingId, 1), abs(kAbsMtPositionX, 5), report(0)});
    ASSERT_EQ(flatFrames.size(), 1u);
    EXPECT_EQ(flatFrames[0].touches[0].normalizedX, 0.0f);
}

// The fixture has five slots and an x maximum of 1200. It gives 13 two-finger frames and then a
// lift. The first finger moves 15 units per frame from 400, so frame index 2 gives 430 / 1200 ≈
// 0.358.
TEST(EvdevContactConverterTest, ARecordedSwipeGivesOneFramePerReport) {
    const auto recording = loadRecording("two-finger-swipe.evdev");
    ASSERT_TRUE(recording) << recording.error().message.toStdString();
    EXPECT_EQ(recording.value().axes.slotCount, 5);
    EXPECT_EQ(recording.value().axes.x.maximum, 1200);
    const auto frames = recording.value().frames();
    ASSERT_EQ(frames.size(), 14u);
    EXPECT_DOUBLE_EQ(frames[0].timestamp, 100.0);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        ASSERT_EQ(frames[i].touches.size(), 2u) << i;
        EXPECT_EQ(frames[i].frame, static_cast<std::int32_t>(i + 1));
        EXPECT_NEAR(frames[i].touches[0].normalizedX, (400.0 + 15.0 * static_cast<double>(i)) / 1200.0, 1e-6);
        EXPECT_NEAR(frames[i].touches[1].normalizedY, 0.5, 1e-6);
    }
    // Frame index 12 at 100.15 means the 12 reports after the first are 12.5 ms apart.
    EXPECT_NEAR(frames[12].timestamp, 100.15, 1e-9);
    EXPECT_TRUE(frames.back().touches.empty());
}

// The dropped report is thrown away rather than turned into a frame. The contacts come back under
// new tracking ids, 20 before and 30 after.
TEST(EvdevContactConverterTest, AfterDroppedEventsTheReportIsDiscardedAndContactsReturnWithNewIds) {
    const auto recording = loadRecording("four-finger-pinch-dropped.evdev");
    ASSERT_TRUE(recording) << recording.error().message.toStdString();
    const auto frames = recording.value().frames();
    // 31 reports of which the dropped one is discarded, then the lift.
    ASSERT_EQ(frames.size(), 31u);
    EXPECT_EQ(frames[10].touches.size(), 4u);
    EXPECT_EQ(frames[10].touches[0].identifier, 20);
    // The first report after the drop carries the contacts under their new tracking ids; the
    // stray x = 123 sent inside the dropped report never shows.
    EXPECT_EQ(frames[11].touches.size(), 4u);
    EXPECT_EQ(frames[11].touches[0].identifier, 30);
    // Expected x: (600 + 300 − 12 × 6) / 1200 = 828 / 1200 = 0.69, checked to within 0.001.
    EXPECT_NEAR(frames[11].touches[0].normalizedX, (600.0 + 300 - 12 * 6) / 1200.0, 1e-3);
    EXPECT_TRUE(frames.back().touches.empty());
}

TEST(EvdevRecordingTest, ABadLineIsNamedWithItsNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"A: 35 0 1200\n", "line 1: expected A: CODE MIN MAX FUZZ FLAT RES"},
        {"A: zz 0 1 0 0 0\n", "line 1: expected A:"},
        {"# c\nE: 1.5 0003 0035 10\n", "line 2: bad time \"1.5\""},
        {"E: 1.000000 0003 0035\n", "line 1: expected E: SEC.USEC TYPE CODE VALUE"},
        {"E: 1.000000 10000 0035 1\n", "line 1: bad event"},
        {"E: 1.000000 0003 0035 4294967296\n", "line 1: bad event"},
        {"E: -1.000000 0003 0035 1\n", "line 1: bad time"},
        {"X: what\n", "line 1: unknown line \"X: what\""},
    };
    for (const auto& c : cases) {
        const auto recording = EvdevRecording::parse(c.text);
        ASSERT_FALSE(recording) << c.text;
        EXPECT_TRUE(recording.error().message.startsWith(QString::fromUtf8(c.error)))
            << c.text << " gave " << recording.error().message.toStdString();
    }
}

}  // namespace
}  // namespace tb
