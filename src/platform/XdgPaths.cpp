/*
 * Resolves the XDG base directories from the environment on every call, falling back to the
 * standard locations under the home directory when a variable is unset, empty or relative.
 * absoluteEnv does the filtering and path cleaning that every lookup below shares.
 */
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFileInfo>

namespace tb::xdg {

namespace {

// An unset, empty or relative variable gives an empty string, which each caller treats as absent.
QString absoluteEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return QFileInfo(value).isAbsolute() ? QDir::cleanPath(value) : QString();
}

}  // namespace

QString homeDirectory() {
    const QString home = absoluteEnv("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString configHome() {
    const QString value = absoluteEnv("XDG_CONFIG_HOME");
    return value.isEmpty() ? homeDirectory() + QStringLiteral("/.config") : value;
}

QString dataHome() {
    const QString value = absoluteEnv("XDG_DATA_HOME");
    return value.isEmpty() ? homeDirectory() + QStringLiteral("/.local/share") : value;
}

QString cacheHome() {
    const QString value = absoluteEnv("XDG_CACHE_HOME");
    return value.isEmpty() ? homeDirectory() + QStringLiteral("/.cache") : value;
}

QStringList dataDirs() {
    QStringList dirs;
    // Relative entries are dropped one at a time, so "share:/opt/share" gives just /opt/share; the
    // defaults apply only when no entry is left.
    for (const QString& dir : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QFileInfo(dir).isAbsolute()) {
            dirs.append(QDir::cleanPath(dir));
        }
    }
    if (dirs.isEmpty()) {
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    }
    return dirs;
}

QString tilebloomConfigDirectory() { return configHome() + QStringLiteral("/Tilebloom"); }

QString tilebloomDataDirectory() { return dataHome() + QStringLiteral("/Tilebloom"); }

QString tilebloomCacheDirectory() { return cacheHome() + QStringLiteral("/Tilebloom"); }

}  // namespace tb::xdg
