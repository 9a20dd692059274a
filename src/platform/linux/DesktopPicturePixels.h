#pragma once

#include <QImage>

namespace tb {

// How the X server laid out the pixels of an image it handed over.
struct PixelLayout {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int bitsPerPixel = 0;  // 24 or 32 are understood
    bool mostSignificantByteFirst = false;
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
};

// The pixels as an RGB32 image, or a null image for a layout it does not understand (another
// pixel size, a colour without a mask). `data` holds `height` lines of `bytesPerLine` bytes.
[[nodiscard]] QImage rgb32FromPixels(const unsigned char* data, const PixelLayout& layout);

}  // namespace tb
