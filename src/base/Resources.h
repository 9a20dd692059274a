#pragma once

#include <QString>

namespace tb {

// The folder holding the program's resources: <folder of the executable>/../share/tilebloom.
// The build tree has the same shape (bin/ beside share/tilebloom/), so this serves both an
// installed program and one run from the build.
[[nodiscard]] QString resourceDirectory();
[[nodiscard]] QString resourcePath(const QString& name);

}  // namespace tb
