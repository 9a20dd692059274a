/*
 * Finds the resource folder by going from the executable's folder up one level and into a sibling
 * share folder; resourcePath only adds a slash and the name to it.
 */
#include "base/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tb {

QString resourceDirectory() {
    QString executableDir;
    if (QCoreApplication::instance() != nullptr) {
        executableDir = QCoreApplication::applicationDirPath();
    } else {
        // With no application object yet, the Linux /proc/self/exe link points to the running
        // executable, and its folder is used instead.
        executableDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    }
    return QDir::cleanPath(executableDir + QStringLiteral("/../share/tilebloom"));
}

QString resourcePath(const QString& name) { return resourceDirectory() + QLatin1Char('/') + name; }

}  // namespace tb
