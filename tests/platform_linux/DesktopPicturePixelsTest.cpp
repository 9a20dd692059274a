/*
 * Checks rgb32FromPixels, which turns raw server pixel bytes described by a PixelLayout into a
 * QImage. Judging by how the cases use it, the layout holds width, height, bytes per line, bits
 * per pixel, a most-significant-byte-first flag, and the red, green and blue masks. The first test
 * reads the same two-by-two picture stored five ways and compares each pixel with kExpected. The
 * second test checks that channels narrower or wider than 8 bits come out as full bytes. It also
 * checks that layouts the function cannot read give a null image.
 */
#include "platform/linux/DesktopPicturePixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace tb {
namespace {

// Two lines of two pixels, orange and teal over white and black, in the byte layouts servers use.
struct Case {
    const char* what;
    PixelLayout layout;
    std::vector<unsigned char> bytes;
};

const QRgb kExpected[2][2] = {{qRgb(0xff, 0x80, 0x10), qRgb(0x20, 0xa0, 0xb0)},
                              {qRgb(0xff, 0xff, 0xff), qRgb(0, 0, 0)}};

TEST(DesktopPicturePixelsTest, ReadsEachByteOrderPixelSizeAndChannelOrder) {
    // In the first case, pixel 0 is stored as 10 80 ff 00, least significant byte first, so it
    // reads as 0x00ff8010. The red mask 0xff0000 picks ff, green gives 80 and blue gives 10: the
    // orange of kExpected[0][0]. The 24-bit cases fill unused line bytes with 0xee, which must
    // never appear as a pixel.
    const std::vector<Case> cases = {
        {"32 bits, least significant byte first",
         {2, 2, 8, 32, false, 0xff0000, 0xff00, 0xff},
         {0x10, 0x80, 0xff, 0, 0xb0, 0xa0, 0x20, 0, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0}},
        {"32 bits, most significant byte first",
         {2, 2, 8, 32, true, 0xff0000, 0xff00, 0xff},
         {0, 0xff, 0x80, 0x10, 0, 0x20, 0xa0, 0xb0, 0, 0xff, 0xff, 0xff, 0, 0, 0, 0}},
        {"32 bits, blue in the high byte",
         {2, 2, 8, 32, false, 0xff, 0xff00, 0xff0000},
         {0xff, 0x80, 0x10, 0, 0x20, 0xa0, 0xb0, 0, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0}},
        {"24 bits packed, lines padded",
         {2, 2, 8, 24, false, 0xff0000, 0xff00, 0xff},
         {0x10, 0x80, 0xff, 0xb0, 0xa0, 0x20, 0xee, 0xee, 0xff, 0xff, 0xff, 0, 0, 0, 0xee, 0xee}},
        {"24 bits packed, most significant byte first",
         {2, 2, 6, 24, true, 0xff0000, 0xff00, 0xff},
         {0xff, 0x80, 0x10, 0x20, 0xa0, 0xb0, 0xff, 0xff, 0xff, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const QImage image = rgb32FromPixels(c.bytes.data(), c.layout);
        ASSERT_EQ(image.size(), QSize(2, 2)) << c.what;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(image.pixel(x, y), kExpected[y][x]) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(DesktopPicturePixelsTest, WidensShortChannelsAndRefusesWhatItCannotRead) {
    // 10 bits a channel (30-bit colour): the top 8 bits count. Full red, half green, no blue.
    const unsigned long pixel = (0x3ffUL << 20) | (0x200UL << 10) | 0x000UL;
    // The bytes are stored least significant first, matching the false byte-order flag. Green is
    // 0x200 out of 0x3ff, and its top 8 bits give 0x80.
    const std::vector<unsigned char> bytes = {static_cast<unsigned char>(pixel), static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 24)};
    const QImage wide = rgb32FromPixels(bytes.data(), {1, 1, 4, 32, false, 0x3ff00000, 0xffc00, 0x3ff});
    ASSERT_FALSE(wide.isNull());
    EXPECT_EQ(wide.pixel(0, 0), qRgb(0xff, 0x80, 0));

    // 5-6-5 masks in a 32-bit pixel: short channels fill the whole byte, so white stays white.
    const std::vector<unsigned char> white = {0xff, 0xff, 0, 0};
    // The bytes ff ff 00 00 make 0x0000ffff, with every mask bit set. The 5-bit red channel, 0x1f,
    // must widen to 0xff rather than 0xf8.
    const QImage shortChannels = rgb32FromPixels(white.data(), {1, 1, 4, 32, false, 0xf800, 0x7e0, 0x1f});
    ASSERT_FALSE(shortChannels.isNull());
    EXPECT_EQ(shortChannels.pixel(0, 0), qRgb(0xff, 0xff, 0xff));

    const std::vector<unsigned char> some(64, 0);
    // Two 16-bit pixels fit exactly in 4-byte lines, yet the result is null: this pixel size is
    // refused.
    EXPECT_TRUE(rgb32FromPixels(some.data(), {2, 2, 4, 16, false, 0xf800, 0x7e0, 0x1f}).isNull());
    // A zero green mask is refused.
    EXPECT_TRUE(rgb32FromPixels(some.data(), {2, 2, 8, 32, false, 0xff0000, 0, 0xff}).isNull());
    EXPECT_TRUE(rgb32FromPixels(some.data(), {4, 2, 8, 32, false, 0xff0000, 0xff00, 0xff}).isNull());  // short lines
    EXPECT_TRUE(rgb32FromPixels(nullptr, {2, 2, 8, 32, false, 0xff0000, 0xff00, 0xff}).isNull());
}

}  // namespace
}  // namespace tb
