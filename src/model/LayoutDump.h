#pragma once

#include "model/RudidiveItem.h"

#include <QString>

namespace tb {

// The human-readable dump of a layout printed at start-up and by tilebloomctl: one line per
// item ("Page …", "Folder …", "FolderPage …", "App …", "Unknown …", "placeholder"), children
// indented by two spaces. Each line ends with a newline; an empty layout gives no text.
namespace LayoutDump {

[[nodiscard]] QString dump(const RudidiveItem::List& rootItems);

}  // namespace LayoutDump
}  // namespace tb
