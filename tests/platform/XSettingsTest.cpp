/*
 * Checks the XSETTINGS property parser, xsettings::parse, against bytes assembled by the test
 * builder. The first test writes string, integer and colour settings in both byte orders, then
 * reads each one back by name along with the serial. The second test damages otherwise valid
 * properties and requires a failure whose message names the reason. The byte offsets used for
 * damage follow the XSETTINGS layout. That layout is a 12-byte header, then for each setting a
 * type byte, a pad byte, a 2-byte name length, the name padded to four bytes, and a 4-byte serial
 * before the value.
 */
#include "platform/XSettings.h"
#include "support/XSettingsBuilder.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

using test::XSettingsBuilder;

TEST(XSettingsTest, ReadsEveryKindOfValueInBothByteOrders) {
    for (const bool bigEndian : {false, true}) {
        // 42 is the property's serial, read back below as settings.serial.
        XSettingsBuilder builder(bigEndian, 42);
        // Names and values of every length modulo four, so the padding is exercised.
        builder.string("Net/IconThemeName", "Quillpad Icons")
            .integer("Net/DoubleClickTime", -250)
            .color("Gtk/Accent", 0x1111, 0x2222, 0x3333, 0xffff)
            .string("A", "")
            .string("Xft/RGBA", "rgb");
        const auto parsed = xsettings::parse(builder.bytes());
        ASSERT_TRUE(parsed.ok()) << qPrintable(parsed.error().message);
        const xsettings::Settings& settings = parsed.value();
        EXPECT_EQ(settings.serial, 42U);
        // Five distinct names must give exactly five entries.
        ASSERT_EQ(settings.values.size(), 5U);
        EXPECT_EQ(std::get<QString>(settings.values.at(QStringLiteral("Net/IconThemeName"))),
                  QStringLiteral("Quillpad Icons"));
        EXPECT_EQ(std::get<qint32>(settings.values.at(QStringLiteral("Net/DoubleClickTime"))), -250);
        EXPECT_EQ(std::get<xsettings::Color>(settings.values.at(QStringLiteral("Gtk/Accent"))),
                  (xsettings::Color{0x1111, 0x2222, 0x3333, 0xffff}));
        EXPECT_EQ(std::get<QString>(settings.values.at(QStringLiteral("A"))), QString());
        EXPECT_EQ(std::get<QString>(settings.values.at(QStringLiteral("Xft/RGBA"))), QStringLiteral("rgb"));
    }
}

TEST(XSettingsTest, RefusesDamagedPropertiesWithAReason) {
    const QByteArray whole = XSettingsBuilder().string("Net/IconThemeName", "Quillpad").integer("X", 1).bytes();
    QByteArray unknownType = XSettingsBuilder().integer("X", 1).bytes();
    // Byte 12 is the first setting's type byte, just past the header.
    unknownType[12] = 7;
    QByteArray hugeString = XSettingsBuilder().string("Net/IconThemeName", "Quillpad").bytes();
    // The 17-character name pads to 20, so 12 + 4 + 20 + 4 is where the string's 4-byte length
    // starts. Setting its first and last bytes makes the length enormous in either byte order.
    hugeString[12 + 4 + 20 + 4] = '\xff';  // the string's length: far past the end
    hugeString[12 + 4 + 20 + 4 + 3] = '\x7f';
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // whole.left(9) stops inside the 12-byte header. 12 + 4 + 20 + 4 + 7 keeps the string's length
    // and three of its eight bytes. Dropping the last two bytes cuts the integer setting, and the
    // message must count it as setting 2.
    const Case cases[] = {
        {"empty", QByteArray(), "shorter than its header"},
        {"header cut", whole.left(9), "shorter than its header"},
        {"bad byte order", QByteArray(12, '\x05'), "byte order"},
        {"more settings claimed than present", XSettingsBuilder().integer("X", 1).bytes(0xffffffff), "cut short"},
        {"cut inside the name", whole.left(20), "cut short"},
        {"cut inside the string", whole.left(12 + 4 + 20 + 4 + 7), "cut short"},
        {"cut inside the second setting", whole.left(whole.size() - 2), "setting 2"},
        {"unknown type", unknownType, "unknown type 7"},
        {"string length past the end", hugeString, "cut short"},
    };
    for (const Case& c : cases) {
        const auto parsed = xsettings::parse(c.bytes);
        ASSERT_FALSE(parsed.ok()) << c.what;
        EXPECT_TRUE(parsed.error().message.contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << qPrintable(parsed.error().message);
    }
}

}  // namespace
}  // namespace tb
