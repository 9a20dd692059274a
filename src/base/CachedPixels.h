#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tb::cached_pixels {

// A picture kept in a cache file: an 8-byte magic naming the kind of file, then the width, the
// height, the identity's length and a checksum of the pixels (32-bit little-endian each), the
// identity (UTF-8), then the premultiplied 32-bit pixels row after row as they lie in memory.
// Raw pixels load in a fraction of the time a PNG of them takes to decode; the identity says what
// the picture was made from, so a file never answers for another picture or a changed source.
using Magic = std::array<char, 8>;

// Where the pixels lie inside the bytes given to decode().
struct View {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;  // width × 4 bytes per row, no padding
};

// The file's bytes for a picture of `width` × `height` whose rows start `bytesPerLine` apart.
[[nodiscard]] QByteArray encode(const Magic& magic, const QString& identity, int width, int height,
                                const std::uint8_t* firstRow, qsizetype bytesPerLine);

// The picture in `bytes` when they are a whole, undamaged file of this kind for this identity,
// no side longer than `maxSide`; otherwise none.
[[nodiscard]] std::optional<View> decode(const QByteArray& bytes, const Magic& magic, const QString& identity,
                                         int maxSide);

// A file name for an identity: a hash of it with `suffix`.
[[nodiscard]] QString fileNameFor(const QString& identity, const QString& suffix);

}  // namespace tb::cached_pixels
