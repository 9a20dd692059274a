/*
 * Converts raw X server pixel data into an RGB32 image, using the colour masks in a PixelLayout.
 * Each mask becomes a Channel whose shift and bit count scale its bits to one byte.
 * rgb32FromPixels checks the layout, copies lines straight through when they already match RGB32
 * in host byte order, and otherwise builds each pixel from its bytes in the stated order and pulls
 * out the three channels.
 */
#include "platform/linux/DesktopPicturePixels.h"

#include <QSysInfo>

#include <bit>
#include <cstring>

namespace tb {
namespace {

struct Channel {
    unsigned long mask = 0;
    int shift = 0;  // right shift that brings the channel's top bit to bit 7
    int bits = 0;
};

Channel channel(unsigned long mask) {
    Channel result;
    result.mask = mask;
    if (mask == 0) {
        return result;
    }
    result.bits = std::popcount(mask);
    // For 0xff0000 this is 16 + 8 - 8 = 16; for a 5-bit 0xf800 it is 11 + 5 - 8 = 8, which puts
    // the top bit at bit 7.
    result.shift = std::countr_zero(mask) + result.bits - 8;
    return result;
}

int channelValue(unsigned long pixel, const Channel& c) {
    const unsigned long bits = pixel & c.mask;
    // A negative shift moves a low channel up: 0x1f has shift 0 + 5 - 8 = -3, so 0x1f becomes
    // 0xf8.
    unsigned long value = c.shift >= 0 ? bits >> c.shift : bits << -c.shift;
    if (c.bits < 8) {
        // This makes full intensity 255: 0xf8 | (0xf8 >> 5) = 0xf8 | 0x07 = 0xff.
        value |= value >> c.bits;  // spread a short channel over the whole byte
    }
    return static_cast<int>(value & 0xff);
}

}  // namespace

QImage rgb32FromPixels(const unsigned char* data, const PixelLayout& layout) {
    if (layout.bitsPerPixel != 32 && layout.bitsPerPixel != 24) {
        return {};
    }
    const int bytesPerPixel = layout.bitsPerPixel / 8;
    if (data == nullptr || layout.width <= 0 || layout.height <= 0 ||
        layout.bytesPerLine < static_cast<qint64>(layout.width) * bytesPerPixel) {
        return {};
    }
    const Channel red = channel(layout.redMask);
    const Channel green = channel(layout.greenMask);
    const Channel blue = channel(layout.blueMask);
    if (red.bits == 0 || green.bits == 0 || blue.bits == 0) {
        return {};
    }
    QImage result(layout.width, layout.height, QImage::Format_RGB32);
    if (result.isNull()) {
        return {};
    }
    const auto lineAt = [&](int y) { return data + static_cast<std::ptrdiff_t>(y) * layout.bytesPerLine; };
    // The usual layout is RGB32 already, apart from the unused top byte: copy it through.
    const bool hostOrder = layout.mostSignificantByteFirst == (QSysInfo::ByteOrder == QSysInfo::BigEndian);
    // Only 32-bit pixels with exactly these masks in host order match QRgb. The top byte is forced
    // to 0xff over whatever the server left there.
    if (bytesPerPixel == 4 && hostOrder && red.mask == 0xff0000 && green.mask == 0xff00 && blue.mask == 0xff) {
        for (int y = 0; y < layout.height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
            std::memcpy(out, lineAt(y), static_cast<std::size_t>(layout.width) * 4);
            for (int x = 0; x < layout.width; ++x) {
                out[x] |= 0xff000000U;
            }
        }
        return result;
    }
    for (int y = 0; y < layout.height; ++y) {
        const unsigned char* line = lineAt(y);
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < layout.width; ++x) {
            const unsigned char* p = line + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
            unsigned long pixel = 0;
            for (int i = 0; i < bytesPerPixel; ++i) {
                // The value is assembled most significant byte first, reading the bytes forwards
                // or backwards by byte order, so 24-bit pixels need no alignment.
                pixel = (pixel << 8) | p[layout.mostSignificantByteFirst ? i : bytesPerPixel - 1 - i];
            }
            out[x] = qRgb(channelValue(pixel, red), channelValue(pixel, green), channelValue(pixel, blue));
        }
    }
    return result;
}

}  // namespace tb
