#pragma once

#include "base/Result.h"
#include "model/RudidiveItem.h"

#include <QByteArray>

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

}  // namespace LayoutFileCodec
}  // namespace tb
