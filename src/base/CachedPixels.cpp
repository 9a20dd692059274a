/*
 * Writes a picture into the cache-file byte layout and reads it back, and names cache files by a
 * SHA-1 of the identity. encode copies the pixels in first and checksums that copy, then fills the
 * header and identity. decode refuses bytes whose magic, sides, length, identity or checksum
 * disagree. The View it returns points into the given QByteArray, so it is usable only while those
 * bytes live.
 */
#include "base/CachedPixels.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace tb::cached_pixels {

namespace {

// The 8-byte magic at offset 0, then four 32-bit little-endian fields at 8, 12, 16 and 20, 24
// bytes in all.
constexpr qsizetype kHeaderSize = 8 + 4 * 4;  // magic, width, height, identity length, pixel checksum

// FNV-1a over the pixels, 32 bits at a time: enough to tell a torn or altered file.
std::uint32_t pixelChecksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    std::size_t i = 0;
    // Whole 4-byte words are read through memcpy in host byte order; the last 0 to 3 bytes are
    // hashed one at a time.
    for (; i + 4 <= size; i += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        hash = (hash ^ word) * 16777619u;
    }
    for (; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

}  // namespace

QByteArray encode(const Magic& magic, const QString& identity, int width, int height, const std::uint8_t* firstRow,
                  qsizetype bytesPerLine) {
    const QByteArray identityBytes = identity.toUtf8();
    // Rows are stored packed: a 10-pixel-wide picture stores 40 bytes per row even when
    // bytesPerLine is 64.
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    // Every byte is written below (pixel rows, header, identity), so the buffer needs no zeroing.
    QByteArray data(kHeaderSize + identityBytes.size() + qsizetype(rowBytes) * height, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
    std::uint8_t* pixels = bytes + kHeaderSize + identityBytes.size();
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + std::size_t(y) * rowBytes, firstRow + y * bytesPerLine, rowBytes);
    std::memcpy(bytes, magic.data(), magic.size());
    qToLittleEndian<std::uint32_t>(std::uint32_t(width), bytes + 8);
    qToLittleEndian<std::uint32_t>(std::uint32_t(height), bytes + 12);
    qToLittleEndian<std::uint32_t>(std::uint32_t(identityBytes.size()), bytes + 16);
    // The checksum covers the packed copy, which is exactly what decode rereads.
    qToLittleEndian<std::uint32_t>(pixelChecksum(pixels, rowBytes * std::size_t(height)), bytes + 20);
    std::memcpy(bytes + kHeaderSize, identityBytes.constData(), std::size_t(identityBytes.size()));
    return data;
}

std::optional<View> decode(const QByteArray& data, const Magic& magic, const QString& identity, int maxSide) {
    if (data.size() < kHeaderSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    if (std::memcmp(bytes, magic.data(), magic.size()) != 0)
        return std::nullopt;
    const auto width = qFromLittleEndian<std::uint32_t>(bytes + 8);
    const auto height = qFromLittleEndian<std::uint32_t>(bytes + 12);
    const auto identityLength = qFromLittleEndian<std::uint32_t>(bytes + 16);
    const auto checksum = qFromLittleEndian<std::uint32_t>(bytes + 20);
    // Sides are checked first, so width × height × 4, taken in 64 bits, stays within maxSide² × 4.
    if (width == 0 || height == 0 || width > std::uint32_t(maxSide) || height > std::uint32_t(maxSide))
        return std::nullopt;
    const QByteArray wantedIdentity = identity.toUtf8();
    const qint64 pixelBytes = qint64(width) * height * 4;
    // The total length must match exactly, so a truncated or padded file, or one for an identity
    // of another length, is refused before any bytes are compared.
    if (identityLength != std::uint32_t(wantedIdentity.size()) ||
        data.size() != kHeaderSize + qint64(identityLength) + pixelBytes) {
        return std::nullopt;
    }
    // The identity is compared byte for byte, so two identities whose file names collide never
    // read each other's picture.
    if (std::memcmp(bytes + kHeaderSize, wantedIdentity.constData(), identityLength) != 0)
        return std::nullopt;
    const std::uint8_t* pixels = bytes + kHeaderSize + identityLength;
    // Recomputed over the stored pixels; a torn or altered file gives none.
    if (pixelChecksum(pixels, std::size_t(pixelBytes)) != checksum)
        return std::nullopt;
    return View{int(width), int(height), pixels};
}

QString fileNameFor(const QString& identity, const QString& suffix) {
    // The digest as 40 hex characters, so any identity yields a file name of fixed length before
    // the suffix.
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex()) + suffix;
}

}  // namespace tb::cached_pixels
