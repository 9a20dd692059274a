/*
 * Checks settings_text, which turns settings into text and back. formatNumber prints a double in
 * its shortest exact decimal form with no exponent, and valueText prints a key's current value.
 * assignFromText parses text for a key and passes it through the same validation as a direct
 * assignment, or returns a one-line error and writes nothing.
 */
#include "base/VirtualScheduler.h"
#include "config/SettingsText.h"
#include "platform/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

using Keys = ConfigurationManager;

TEST(SettingsTextTest, NumbersPrintInTheShortestExactFormWithoutExponent) {
    // Negative zero prints as 0, 1e21 is spelled out in full and 1e-7 keeps its leading zeros; one
    // third keeps the digits needed to read back the same double.
    const std::vector<std::pair<double, const char*>> cases = {
        {5, "5"},         {151, "151"},   {150.5, "150.5"}, {0.1, "0.1"},
        {-0.0, "0"},      {-40, "-40"},   {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(settings_text::formatNumber(value).toStdString(), text);
    }
}

class SettingsTextAssignTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    // Members start in declaration order, so scheduler and store exist before the manager that
    // uses them is created.
    std::shared_ptr<ConfigurationManager> settings = ConfigurationManager::create(store, scheduler.clock());

    // value() takes the text out of a successful result; only known keys are passed here.
    QString get(const QString& key) { return settings_text::valueText(*settings, key).value(); }
};

TEST_F(SettingsTextAssignTest, AcceptedTextIsAssignedThroughValidation) {
    struct Case {
        QString key;
        const char* text;
        const char* reads;
    };
    for (const Case& c : {
             // Accepted forms include a leading plus, an exponent and a leading decimal point. The
             // stored result is the validated one, so rows 12 reads as 9, threshold 150.5 reads as
             // 151 and .5 reads as 40.
             Case{Keys::kRowsKey, "12", "9"},
             Case{Keys::kRowsKey, "6.5", "6.5"},
             Case{Keys::kRowsKey, "+7", "7"},
             Case{Keys::kColumnsKey, "8e0", "8"},
             Case{Keys::kPageGestureThresholdKey, "150.5", "151"},
             Case{Keys::kPageGestureThresholdKey, ".5", "40"},
             Case{Keys::kFullscreenKey, "true", "true"},
             Case{Keys::kHasCompletedOnboardingKey, "false", "false"},
             Case{Keys::kPinchFingerCountKey, "4", "4"},
             Case{Keys::kPinchFingerCountKey, "5", "5"},
             Case{Keys::kPinchFingerCountKey, "3", "3"},
             Case{Keys::kPinchFingerCountKey, "0", "0"},
             Case{Keys::kHotCornersKey, "15", "15"},
             Case{Keys::kHotCornersKey, "0", "0"},
         }) {
        const auto error = settings_text::assignFromText(*settings, c.key, QString::fromLatin1(c.text));
        // The streamed message is evaluated only when the check fails, that is, only when an error
        // is present.
        EXPECT_FALSE(error.has_value()) << qPrintable(c.key) << " " << c.text << ": " << qPrintable(error->message);
        EXPECT_EQ(get(c.key).toStdString(), c.reads) << qPrintable(c.key) << " " << c.text;
    }
}

TEST_F(SettingsTextAssignTest, RefusedTextChangesNothing) {
    struct Case {
        QString key;
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             // Decimal keys reject non-numbers, nan, infinity, values beyond double range, hex, a
             // comma as decimal mark and empty text. Whole-number keys reject 3.0 and values too
             // large. Pinch and hot corners enforce their ranges, Booleans take lowercase only,
             // the installation date can't be set, and keys must be spelled in full.
             Case{Keys::kRowsKey, "abc", "takes a decimal number"},
             Case{Keys::kRowsKey, "nan", "takes a decimal number"},
             Case{Keys::kRowsKey, "inf", "takes a decimal number"},
             Case{Keys::kRowsKey, "1e400", "takes a decimal number"},
             Case{Keys::kRowsKey, "0x10", "takes a decimal number"},
             Case{Keys::kRowsKey, "6,5", "takes a decimal number"},
             Case{Keys::kRowsKey, "", "takes a decimal number"},
             Case{Keys::kPinchFingerCountKey, "3.0", "takes a whole number"},
             Case{Keys::kPinchFingerCountKey, "99999999999", "takes a whole number"},
             Case{Keys::kPinchFingerCountKey, "21", "takes 0 (off) or 3 to 5"},
             Case{Keys::kPinchFingerCountKey, "2", "takes 0 (off) or 3 to 5"},
             Case{Keys::kPinchFingerCountKey, "6", "takes 0 (off) or 3 to 5"},
             Case{Keys::kPinchFingerCountKey, "-1", "takes 0 (off) or 3 to 5"},
             Case{Keys::kHotCornersKey, "255", "takes a whole number from 0 to 15"},
             Case{Keys::kHotCornersKey, "16", "takes a whole number from 0 to 15"},
             Case{Keys::kHotCornersKey, "-1", "takes a whole number from 0 to 15"},
             Case{Keys::kFullscreenKey, "yes", "takes true or false"},
             Case{Keys::kFullscreenKey, "TRUE", "takes true or false"},
             Case{Keys::kInstalledDateKey, "2020-01-01T00:00:00.000Z", "read-only"},
             Case{QStringLiteral("tilebloom.colour"), "red", "unknown settings key"},
             Case{QStringLiteral("rows"), "6", "unknown settings key"},
         }) {
        const std::size_t writesBefore = store->writes().size();
        const auto error = settings_text::assignFromText(*settings, c.key, QString::fromLatin1(c.text));
        ASSERT_TRUE(error.has_value()) << qPrintable(c.key) << " " << c.text;
        EXPECT_TRUE(error->message.contains(QString::fromLatin1(c.message))) << qPrintable(error->message);
        EXPECT_FALSE(error->message.contains(QLatin1Char('\n')));
        EXPECT_EQ(store->writes().size(), writesBefore) << qPrintable(c.key) << " " << c.text;
    }
    // After every refusal, rows still holds the default 5.
    EXPECT_EQ(get(Keys::kRowsKey), QStringLiteral("5"));
}

TEST_F(SettingsTextAssignTest, DatesPrintInUtcWithMilliseconds) {
    // The one-hour offset is removed when printing, so 09:05:07.042 at that offset prints as
    // 08:05:07.042Z.
    store->setValue(Keys::kInstalledDateKey, QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7, 42), QTimeZone(3600)));
    EXPECT_EQ(get(Keys::kInstalledDateKey), QStringLiteral("2026-12-13T08:05:07.042Z"));
    // An unknown key gives a result that is not ok, rather than text.
    EXPECT_FALSE(settings_text::valueText(*settings, QStringLiteral("tilebloom.nope")).ok());
}

}  // namespace
}  // namespace tb
