#pragma once

#include "platform/MTTouch.h"

#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tb {

// The multitouch framework's touch record: 96 bytes per contact, little-endian, records packed
// one after the other. Reading copies the fields the contact carries; writing (for the evdev
// source and for tests) fills the same offsets and leaves the unread bytes zero.
namespace touch_record {

inline constexpr std::size_t kStride = 96;
using Bytes = std::array<unsigned char, kStride>;

[[nodiscard]] MTTouch decode(const unsigned char* record);
[[nodiscard]] std::vector<MTTouch> decodeAll(const void* records, int count);
[[nodiscard]] Bytes encode(const MTTouch& touch);

// The diagnostic dump of a frame's raw words: the heading, the column line, one line per
// 4-byte word (at most 128 words, never past count × 96 bytes) and the closing line, each
// as one entry; the dump begins and ends with an empty line.
[[nodiscard]] QStringList rawDump(const void* records, int count, int dumpNumber, std::int32_t frame);

}  // namespace touch_record
}  // namespace tb
