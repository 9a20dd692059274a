#pragma once

#include <QString>

namespace tb {

// Identifiers that discovery never lists: this program and the retired system launcher.
namespace OwnIdentity {

inline constexpr const char* bundleID = "com.tilebloom.Tilebloom";
inline constexpr const char* retiredLauncherID = "com.apple.apps.launcher";

[[nodiscard]] inline bool isExcluded(const QString& identifier) {
    return identifier == QLatin1String(bundleID) || identifier == QLatin1String(retiredLauncherID);
}

}  // namespace OwnIdentity
}  // namespace tb
