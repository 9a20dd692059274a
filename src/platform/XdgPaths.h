#pragma once

#include <QString>
#include <QStringList>

namespace tb {

// XDG base directories, read from the environment each time (HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_DATA_DIRS). Relative values are ignored, as the
// freedesktop base-directory rules require.
namespace xdg {

[[nodiscard]] QString homeDirectory();
[[nodiscard]] QString configHome();
[[nodiscard]] QString dataHome();
[[nodiscard]] QString cacheHome();
[[nodiscard]] QStringList dataDirs();

// Tilebloom's own folders: <config home>/Tilebloom, <data home>/Tilebloom, <cache home>/Tilebloom.
[[nodiscard]] QString tilebloomConfigDirectory();
[[nodiscard]] QString tilebloomDataDirectory();
[[nodiscard]] QString tilebloomCacheDirectory();

}  // namespace xdg
}  // namespace tb
