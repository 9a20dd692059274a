// Fuzzes the reader of cached picture files (blurred wallpapers, rendered icons): any bytes give
// a picture that lies wholly inside them, or none; never a crash or a read past the end.
#include "base/CachedPixels.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr tb::cached_pixels::Magic magic = {'T', 'B', 'I', 'C', 'O', 'N', '1', '\n'};
    const auto picture = tb::cached_pixels::decode(bytes, magic, QStringLiteral("x"), 64);
    if (picture) {
        const auto* end = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size();
        const std::size_t pixelBytes = std::size_t(picture->width) * std::size_t(picture->height) * 4;
        if (picture->pixels + pixelBytes != end) {
            std::abort();
        }
        // Touch every pixel, so a view reaching past the bytes shows under the sanitizers.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < pixelBytes; ++i) sum += picture->pixels[i];
        if (sum == 0xFFFFFFFFu) {
            std::abort();
        }
    }
    return 0;
}
