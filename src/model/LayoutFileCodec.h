#pragma once

#include "base/Result.h"
#include "model/RudidiveItem.h"

#include <QByteArray>

#include <optional>

namespace tb {

// Reads and writes the layout file: the root list as UTF-8 JSON, one object per item with the
// members "id", "title" (omitted when absent) and "content", whose single member names the kind.
// Members are written in sorted order and pretty-printed with two-space indentation. Decoding is
// all or nothing: any fault anywhere rejects the whole file.
namespace LayoutFileCodec {

// The message for a content object that does not hold exactly one known kind.
inline constexpr const char* kInvalidKeyCount = "Invalid number of keys found, expected one.";

[[nodiscard]] QByteArray encode(const RudidiveItem::List& rootItems);
[[nodiscard]] Result<RudidiveItem::List> decode(const QByteArray& bytes);

// The two readers `decode` uses, apart, so tests can hold one against the other.
namespace detail {
// Reads a well-formed file in one pass; nothing when the file needs the full reader's judgement
// (a fault anywhere, or text the full reader would read differently).
[[nodiscard]] std::optional<RudidiveItem::List> decodeQuickly(const QByteArray& bytes);
// Reads through Qt's JSON document, with an error message that says where a fault is.
[[nodiscard]] Result<RudidiveItem::List> decodeThoroughly(const QByteArray& bytes);
}  // namespace detail

}  // namespace LayoutFileCodec
}  // namespace tb
