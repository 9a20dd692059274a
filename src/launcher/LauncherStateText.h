#pragma once

#include <QString>

namespace tb {

class LauncherViewController;

// The launcher's state in one line, as `tilebloomctl simulate` prints it (`print state`) and
// `tilebloom --state` answers it:
//   page=INDEX/COUNT search="TEXT" selected=ID|- folder=ID|- edit=on|off transition=STATE
// Scripts and GUI checks wait on it, so its form does not change.
[[nodiscard]] QString launcherStateLine(const LauncherViewController& controller);

// The text with backslashes and double quotes escaped, for a value between double quotes.
[[nodiscard]] QString quotedValue(const QString& text);

}  // namespace tb
