#pragma once

#include "model/RudidiveItem.h"

#include <QByteArray>
#include <QString>

namespace tb {

// The human-readable dump of a layout printed at start-up and by tilebloomctl: one line per
// item ("Page …", "Folder …", "FolderPage …", "App …", "Unknown …", "placeholder"), children
// indented by two spaces. Each line ends with a newline; an empty layout gives no text.
namespace LayoutDump {

[[nodiscard]] QString dump(const RudidiveItem::List& rootItems);
// The same text in UTF-8, as printed, built directly in one buffer: half the memory of the text
// and its converted copy, which at start-up is time spent before the window can be built.
[[nodiscard]] QByteArray dumpUtf8(const RudidiveItem::List& rootItems);

}  // namespace LayoutDump
}  // namespace tb
