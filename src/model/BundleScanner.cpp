/*
 * Walks the given folders for application bundles and turns each one into a DiscoveredApp.
 * scanApplications calls collect on each existing folder in turn. collect recurses through
 * ordinary subfolders in name order, skipping hidden names and symlinked folders, and hands each
 * .app folder to readBundle. readBundle reads the Info.plist strings and overlays a localized name
 * chosen through localizationCandidates and localizedInfo. It requires a non-empty identifier and
 * a bookmark. All results share one hash keyed by identifier, where a copy with a strictly later
 * modification date replaces the earlier one.
 */
#include "model/BundleScanner.h"

#include "model/InfoPlist.h"
#include "model/LocalizedStrings.h"
#include "platform/Bookmark.h"
#include "platform/OwnIdentity.h"
#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <sys/stat.h>

namespace tb {

namespace {

// Subtracted from Unix seconds so that dates count from the reference epoch rather than from the
// Unix epoch.
constexpr double kUnixToReference = 978307200.0;
// Returned when stat fails, so an unreadable bundle loses every date comparison against a readable
// copy.
constexpr double kDistantPast = -63114076800.0;

// Folder extensions that make a package: its insides are not searched.
bool isPackage(const QString& name) {
    static const QStringList extensions{"app", "bundle", "framework", "plugin", "appex", "xpc", "kext", "pkg", "mpkg"};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a bare name such as ".app" from counting, and the match ignores case, so
    // "Foo.APP" is a package.
    return dot > 0 && extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

// Modification time with nanoseconds, in seconds from the reference epoch; for example, tv_sec
// 978307260 and tv_nsec 500000000 give 60.5.
double modificationDate(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return kDistantPast;
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9 -
           kUnixToReference;
}

// Reads at most InfoPlist::maxSize bytes; any failure yields an empty array, which callers treat
// as absent.
QByteArray readSmallFile(const QString& path) {
    safe_file::ReadOutcome read = safe_file::read(path, InfoPlist::maxSize);
    return read ? std::move(read.bytes) : QByteArray();
}

// The localization folders to try, best first: each preferred language as given, with "_" for
// "-", and without its region; then the bundle's development region, English and Base.
QStringList localizationCandidates(const QStringList& languages, const QString& developmentRegion) {
    QStringList candidates;
    auto add = [&](const QString& name) {
        if (!name.isEmpty() && !candidates.contains(name))
            candidates.append(name);
    };
    // For languages {"pt-BR"} and region "en" the list is pt-BR, pt_BR, pt, en, English, Base; add
    // drops empty names and repeats.
    for (const QString& language : languages) {
        add(language);
        add(QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
        // Cuts at the first "-" and then at the first "_", so "pt-BR" and "pt_BR" both give "pt".
        add(language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0));
    }
    add(developmentRegion);
    add(QStringLiteral("en"));
    add(QStringLiteral("English"));
    add(QStringLiteral("Base"));
    return candidates;
}

// Localized Info.plist values from the best InfoPlist.strings, if any.
QHash<QString, QString> localizedInfo(const QString& bundle, const QStringList& languages,
                                      const QString& developmentRegion, const QStringList& keys) {
    for (const QString& name : localizationCandidates(languages, developmentRegion)) {
        // Names with a slash or a leading dot are skipped so the built path stays a direct child
        // of Resources.
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            continue;
        const QString path =
            bundle + QStringLiteral("/Contents/Resources/") + name + QStringLiteral(".lproj/InfoPlist.strings");
        if (!QFileInfo(path).isFile())
            continue;
        // The first candidate whose file exists decides: if it fails to parse, the result is empty
        // and later candidates are not tried.
        const auto strings = LocalizedStrings::read(readSmallFile(path), keys);
        return strings ? strings.value() : QHash<QString, QString>();
    }
    return {};
}

void collect(const QString& folder, const QStringList& languages, QHash<QString, DiscoveredApp>& found, int depth) {
    // Real application folders are a few levels deep; the bound stops runaway trees.
    if (depth > 32)
        return;
    QDir dir(folder);
    // Sorted by name, so inside one folder the alphabetically first of equal-dated duplicates is
    // found first.
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // isDir follows symlinks, so a link to a folder passes this check.
        if (!entry.isDir())
            continue;
        if (!isPackage(name)) {
            // Symlinked ordinary folders are not entered; a symlinked .app is still read below.
            if (!entry.isSymLink())
                collect(entry.filePath(), languages, found, depth + 1);
            continue;
        }
        // Other package kinds, such as .framework, are neither read nor searched.
        if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
            continue;
        std::optional<DiscoveredApp> app = BundleScanner::readBundle(entry.absoluteFilePath(), languages);
        if (!app)
            continue;
        auto it = found.find(app->bundleID);
        // The strict > keeps the first copy found when the dates are equal.
        if (it == found.end())
            found.insert(app->bundleID, std::move(*app));
        else if (app->modificationDate > it->modificationDate)
            *it = std::move(*app);
    }
}

}  // namespace

BundleScanner::BundleScanner(QStringList folders, QStringList preferredLanguages)
    : folders_(std::move(folders)), languages_(std::move(preferredLanguages)) {}

QStringList BundleScanner::defaultFolders() {
    // The order matters: with equal dates, a bundle found in an earlier folder wins.
    return {QStringLiteral("/Applications"), xdg::homeDirectory() + QStringLiteral("/Applications"),
            QStringLiteral("/System/Applications")};
}

std::optional<DiscoveredApp> BundleScanner::readBundle(const QString& path, const QStringList& preferredLanguages) {
    // Contents/Info.plist is the normal layout; the root Info.plist is tried only when the first
    // read gives nothing.
    QByteArray bytes = readSmallFile(path + QStringLiteral("/Contents/Info.plist"));
    if (bytes.isEmpty())
        bytes = readSmallFile(path + QStringLiteral("/Info.plist"));
    const QString displayNameKey = QStringLiteral("CFBundleDisplayName");
    const QString nameKey = QStringLiteral("CFBundleName");
    const auto strings = InfoPlist::readStrings(bytes, {QStringLiteral("CFBundleIdentifier"), displayNameKey, nameKey,
                                                        QStringLiteral("CFBundleDevelopmentRegion")});
    if (!strings)
        return std::nullopt;
    const QString bundleID = strings.value().value(QStringLiteral("CFBundleIdentifier"));
    if (bundleID.isEmpty() || OwnIdentity::isExcluded(bundleID))
        return std::nullopt;

    // A localized value, when the bundle has one for the user's languages, replaces the
    // Info.plist value of the same key.
    QHash<QString, QString> info = strings.value();
    const QHash<QString, QString> localized = localizedInfo(
        path, preferredLanguages, info.value(QStringLiteral("CFBundleDevelopmentRegion")), {displayNameKey, nameKey});
    for (auto it = localized.begin(); it != localized.end(); ++it) info.insert(it.key(), it.value());

    QString name = info.value(displayNameKey);
    if (name.isEmpty())
        name = info.value(nameKey);
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();

    const QString location = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Without a bookmark the app is dropped entirely rather than returned with an empty one.
    QByteArray bookmark = Bookmark::make(location);
    if (bookmark.isEmpty())
        return std::nullopt;
    return DiscoveredApp{name, bundleID, location, modificationDate(location), std::move(bookmark)};
}

std::vector<DiscoveredApp> BundleScanner::scanApplications() const {
    QHash<QString, DiscoveredApp> found;
    for (const QString& folder : folders_) {
        if (QFileInfo(folder).isDir())
            collect(folder, languages_, found, 0);
    }
    // QHash order is unspecified, so the returned vector has no particular order.
    return {found.begin(), found.end()};
}

}  // namespace tb
