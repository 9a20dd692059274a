#include "model/BundleScanner.h"

#include "model/InfoPlist.h"
#include "platform/Bookmark.h"
#include "platform/OwnIdentity.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

namespace tb {

namespace {

constexpr double kUnixToReference = 978307200.0;
constexpr double kDistantPast = -63114076800.0;

// Folder extensions that make a package: its insides are not searched.
bool isPackage(const QString& name) {
    static const QStringList extensions{"app", "bundle", "framework", "plugin", "appex", "xpc", "kext", "pkg", "mpkg"};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

double modificationDate(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return kDistantPast;
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9 -
           kUnixToReference;
}

void collect(const QString& folder, QHash<QString, DiscoveredApp>& found, int depth) {
    // Real application folders are a few levels deep; the bound stops runaway trees.
    if (depth > 32)
        return;
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (!entry.isDir())
            continue;
        if (!isPackage(name)) {
            if (!entry.isSymLink())
                collect(entry.filePath(), found, depth + 1);
            continue;
        }
        if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
            continue;
        std::optional<DiscoveredApp> app = BundleScanner::readBundle(entry.absoluteFilePath());
        if (!app)
            continue;
        auto it = found.find(app->bundleID);
        if (it == found.end())
            found.insert(app->bundleID, std::move(*app));
        else if (app->modificationDate > it->modificationDate)
            *it = std::move(*app);
    }
}

}  // namespace

BundleScanner::BundleScanner(QStringList folders) : folders_(std::move(folders)) {}

QStringList BundleScanner::defaultFolders() {
    return {QStringLiteral("/Applications"), xdg::homeDirectory() + QStringLiteral("/Applications"),
            QStringLiteral("/System/Applications")};
}

std::optional<DiscoveredApp> BundleScanner::readBundle(const QString& path) {
    QByteArray bytes;
    for (const char* place : {"/Contents/Info.plist", "/Info.plist"}) {
        QFile file(path + QLatin1String(place));
        if (file.size() > InfoPlist::maxSize || !file.open(QIODevice::ReadOnly))
            continue;
        bytes = file.readAll();
        break;
    }
    const auto strings = InfoPlist::readStrings(
        bytes,
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")});
    if (!strings)
        return std::nullopt;
    const QString bundleID = strings.value().value(QStringLiteral("CFBundleIdentifier"));
    if (bundleID.isEmpty() || OwnIdentity::isExcluded(bundleID))
        return std::nullopt;

    QString name = strings.value().value(QStringLiteral("CFBundleDisplayName"));
    if (name.isEmpty())
        name = strings.value().value(QStringLiteral("CFBundleName"));
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();

    const QString location = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QByteArray bookmark = Bookmark::make(location);
    if (bookmark.isEmpty())
        return std::nullopt;
    return DiscoveredApp{name, bundleID, location, modificationDate(location), std::move(bookmark)};
}

std::vector<DiscoveredApp> BundleScanner::scanApplications() const {
    QHash<QString, DiscoveredApp> found;
    for (const QString& folder : folders_) {
        if (QFileInfo(folder).isDir())
            collect(folder, found, 0);
    }
    return {found.begin(), found.end()};
}

}  // namespace tb
