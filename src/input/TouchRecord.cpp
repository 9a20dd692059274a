/*
 * Converts between 96-byte touch records and MTTouch by copying each field at a fixed byte offset,
 * and formats raw records as a word dump for diagnostics. decode and encode use the same offset
 * table, so an encoded record decodes back to the same field values. decodeAll walks packed
 * records kStride bytes apart.
 */
#include "input/TouchRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tb::touch_record {
namespace {

// Host byte order is little-endian on every platform the framework exists on, and on ours;
// reading through memcpy keeps unaligned records safe.
static_assert(std::endian::native == std::endian::little, "touch records are little-endian");

// memcpy is used instead of casting the pointer, so records at any alignment are read without
// undefined behaviour. The caller must supply offset + sizeof(T) readable bytes.
template <typename T>
T readAt(const unsigned char* record, std::size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(Bytes& record, std::size_t offset, T value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

}  // namespace

MTTouch decode(const unsigned char* record) {
    MTTouch touch;
    // Only the offsets below are read; bytes 4–7, 48–51, 76–83 and 88–95 are skipped.
    touch.frame = readAt<std::int32_t>(record, 0);
    touch.timestamp = readAt<double>(record, 8);
    touch.identifier = readAt<std::int32_t>(record, 16);
    touch.state = readAt<std::int32_t>(record, 20);
    touch.fingerID = readAt<std::int32_t>(record, 24);
    touch.handID = readAt<std::int32_t>(record, 28);
    touch.normalizedX = readAt<float>(record, 32);
    touch.normalizedY = readAt<float>(record, 36);
    touch.velocityX = readAt<float>(record, 40);
    touch.velocityY = readAt<float>(record, 44);
    touch.size = readAt<float>(record, 52);
    touch.angle = readAt<float>(record, 56);
    touch.majorAxis = readAt<float>(record, 60);
    touch.minorAxis = readAt<float>(record, 64);
    touch.absoluteX = readAt<float>(record, 68);
    touch.absoluteY = readAt<float>(record, 72);
    touch.zDensity = readAt<float>(record, 84);
    return touch;
}

std::vector<MTTouch> decodeAll(const void* records, int count) {
    std::vector<MTTouch> touches;
    // A null pointer or a non-positive count gives an empty vector without reading anything.
    // Otherwise the caller must provide count × 96 readable bytes.
    if (records == nullptr || count <= 0) {
        return touches;
    }
    touches.reserve(static_cast<std::size_t>(count));
    const auto* bytes = static_cast<const unsigned char*>(records);
    for (int i = 0; i < count; ++i) {
        // Record i starts at i × 96. The size_t cast keeps that product out of int arithmetic.
        touches.push_back(decode(bytes + static_cast<std::size_t>(i) * kStride));
    }
    return touches;
}

Bytes encode(const MTTouch& touch) {
    // Value-initialized, so every byte the writes below do not touch stays zero, including the
    // gaps that decode skips.
    Bytes record{};
    writeAt(record, 0, touch.frame);
    writeAt(record, 8, touch.timestamp);
    writeAt(record, 16, touch.identifier);
    writeAt(record, 20, touch.state);
    writeAt(record, 24, touch.fingerID);
    writeAt(record, 28, touch.handID);
    writeAt(record, 32, touch.normalizedX);
    writeAt(record, 36, touch.normalizedY);
    writeAt(record, 40, touch.velocityX);
    writeAt(record, 44, touch.velocityY);
    writeAt(record, 52, touch.size);
    writeAt(record, 56, touch.angle);
    writeAt(record, 60, touch.majorAxis);
    writeAt(record, 64, touch.minorAxis);
    writeAt(record, 68, touch.absoluteX);
    writeAt(record, 72, touch.absoluteY);
    writeAt(record, 84, touch.zDensity);
    return record;
}

QStringList rawDump(const void* records, int count, int dumpNumber, std::int32_t frame) {
    QStringList lines;
    lines << QString();
    lines << QStringLiteral("🔬 RAW DUMP #%1 count=%2 frame=%3").arg(dumpNumber).arg(count).arg(frame);
    lines << QStringLiteral("  off | hex      | int32      | float");
    // A non-positive count dumps no words; otherwise the byte total is capped at 512. Count 2
    // shows all 192 bytes as 48 words, while count 10 shows only the first 128 words.
    const std::size_t available = count > 0 ? static_cast<std::size_t>(count) * kStride : 0;
    const std::size_t bytes = std::min<std::size_t>(available, 512);
    const auto* base = static_cast<const unsigned char*>(records);
    // A null pointer also yields just the surrounding lines. Each word is read three times from
    // the same 4 bytes: as unsigned hex, signed int and float.
    for (std::size_t offset = 0; base != nullptr && offset + 4 <= bytes; offset += 4) {
        const auto word = readAt<std::uint32_t>(base, offset);
        const auto signedWord = readAt<std::int32_t>(base, offset);
        const auto floatWord = readAt<float>(base, offset);
        lines << QString::asprintf("  %3d | %08X | %10d | %12.4f", static_cast<int>(offset), word, signedWord,
                                   static_cast<double>(floatWord));
    }
    lines << QStringLiteral("🔬 END DUMP");
    lines << QString();
    return lines;
}

}  // namespace tb::touch_record
