#include "imaging/ImageReserve.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

bool isCleared(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00ffffff) != 0) {
                return false;
            }
        }
    }
    return true;
}

TEST(ImageReserveTest, HandsOverTheReservedImageOnlyForItsShape) {
    ImageReserve reserve;
    reserve.reserve({64, 32}, QImage::Format_ARGB32_Premultiplied, 2);
    EXPECT_TRUE(reserve.holds());

    // Another shape: a new image made on the spot; the reserve stays for its own shape.
    const QImage other = reserve.take({64, 32}, QImage::Format_RGB32, 2);
    EXPECT_EQ(other.format(), QImage::Format_RGB32);
    EXPECT_TRUE(reserve.holds());

    const QImage taken = reserve.take({64, 32}, QImage::Format_ARGB32_Premultiplied, 2);
    EXPECT_EQ(taken.size(), QSize(64, 32));
    EXPECT_EQ(taken.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_DOUBLE_EQ(taken.devicePixelRatio(), 2);
    EXPECT_TRUE(isCleared(taken));
    EXPECT_EQ(qAlpha(taken.pixel(0, 0)), 0);
    EXPECT_FALSE(reserve.holds());

    // Taken once: the next take of the same shape is a new image, not the one handed over.
    QImage again = reserve.take({64, 32}, QImage::Format_ARGB32_Premultiplied, 2);
    EXPECT_NE(again.constBits(), taken.constBits());
    EXPECT_TRUE(isCleared(again));
}

TEST(ImageReserveTest, ANewShapeReplacesTheReserve) {
    ImageReserve reserve;
    reserve.reserve({40, 40}, QImage::Format_RGB32, 1);
    reserve.reserve({80, 20}, QImage::Format_RGB32, 1);
    const QImage taken = reserve.take({80, 20}, QImage::Format_RGB32, 1);
    EXPECT_EQ(taken.size(), QSize(80, 20));
    EXPECT_TRUE(isCleared(taken));
    EXPECT_FALSE(reserve.holds());
}

}  // namespace
}  // namespace tb
