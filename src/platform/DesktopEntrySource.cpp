#include "platform/DesktopEntrySource.h"

#include "platform/Bookmark.h"
#include "platform/DesktopEntryParser.h"
#include "platform/OwnIdentity.h"
#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tb {

namespace {

constexpr double kUnixToReference = 978307200.0;

struct Candidate {
    QString id;          // desktop file id, with ".desktop"
    QByteArray path;     // absolute path, as the file system spells it
    bool isUtf8 = true;  // false when a name on the way is not UTF-8 (and `id` is only approximate)
};

bool isUtf8(const QByteArray& name) {
    return QString::fromUtf8(name).toUtf8() == name;
}

// Lists the .desktop files below `folder` with their ids. Plain readdir: this runs on the
// first start's path and for thousands of entries.
void listEntries(const QByteArray& folder, const QString& prefix, bool prefixIsUtf8, std::vector<Candidate>& out,
                 int depth) {
    if (depth > 16)
        return;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    std::vector<std::pair<QByteArray, bool>> names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isDir = ::lstat((folder + '/' + name).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        names.emplace_back(QByteArray(name), isDir);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& [name, isDir] : names) {
        const QByteArray path = folder + '/' + name;
        const bool nameIsUtf8 = prefixIsUtf8 && isUtf8(name);
        if (isDir) {
            listEntries(path, prefix + QString::fromUtf8(name) + QLatin1Char('-'), nameIsUtf8, out, depth + 1);
        } else if (name.endsWith(".desktop")) {
            out.push_back({prefix + QString::fromUtf8(name), path, nameIsUtf8});
        }
    }
}

enum class ReadOutcome { read, gone, unreadable };

// Reads a whole (small) regular file and its modification time in seconds since 2001. A file
// that vanished since it was listed (or a dangling link) is gone; any other failure (unreadable,
// not a regular file, too large) leaves the entry there but unreadable, and says why.
ReadOutcome readFile(const QByteArray& path, QByteArray& bytes, double& modified, QString& reason) {
    safe_file::ReadOutcome read = safe_file::read(path, DesktopEntryParser::maxSize);
    if (read.problem == safe_file::ReadProblem::missing)
        return ReadOutcome::gone;
    if (!read) {
        reason = read.reason;
        return ReadOutcome::unreadable;
    }
    bytes = std::move(read.bytes);
    modified =
        static_cast<double>(read.modified.tv_sec) + static_cast<double>(read.modified.tv_nsec) / 1e9 - kUnixToReference;
    return ReadOutcome::read;
}

bool intersects(const QStringList& a, const QStringList& b) {
    for (const QString& item : a) {
        if (b.contains(item))
            return true;
    }
    return false;
}

bool isExecutableFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0;
}

}  // namespace

DesktopEntrySource::DesktopEntrySource() : DesktopEntrySource(optionsFromEnvironment()) {}

DesktopEntrySource::DesktopEntrySource(Options options) : options_(std::move(options)) {}

DesktopEntrySource::Options DesktopEntrySource::optionsFromEnvironment() {
    Options options;
    options.applicationFolders.append(xdg::dataHome() + QStringLiteral("/applications"));
    for (const QString& dir : xdg::dataDirs()) options.applicationFolders.append(dir + QStringLiteral("/applications"));
    options.locale = DesktopEntryParser::messagesLocale();
    options.currentDesktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    options.executablePath = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return options;
}

bool DesktopEntrySource::tryExecFound(const QString& program) const {
    if (program.startsWith(QLatin1Char('/')))
        return isExecutableFile(QFile::encodeName(program));
    if (program.contains(QLatin1Char('/')))
        return false;  // relative paths with folders are not searched
    for (const QString& folder : options_.executablePath) {
        if (QDir::isAbsolutePath(folder) && isExecutableFile(QFile::encodeName(folder + QLatin1Char('/') + program)))
            return true;
    }
    return false;
}

std::vector<DiscoveredApp> DesktopEntrySource::scanApplications() const {
    return scan().apps;
}

ApplicationScan DesktopEntrySource::scan() const {
    ApplicationScan result;
    QSet<QString> seen;
    for (const QString& folder : options_.applicationFolders) {
        std::vector<Candidate> candidates;
        listEntries(QFile::encodeName(QDir::cleanPath(folder)), QString(), true, candidates, 0);
        for (const Candidate& candidate : candidates) {
            // The first folder holding an id decides for it, whatever the entry says.
            if (seen.contains(candidate.id))
                continue;
            seen.insert(candidate.id);
            const QString bundleID = candidate.id.chopped(8);
            if (OwnIdentity::isExcluded(bundleID))
                continue;
            const QString path = QString::fromUtf8(candidate.path);
            // An identifier that cannot be spelled exactly is never listed, but what the layout
            // holds under its nearest spelling stays.
            if (!candidate.isUtf8) {
                result.unreadable.push_back({bundleID, path, QStringLiteral("the file name is not valid UTF-8")});
                continue;
            }
            QByteArray bytes;
            double date = 0;
            QString reason;
            const ReadOutcome outcome = readFile(candidate.path, bytes, date, reason);
            if (outcome == ReadOutcome::gone)
                continue;
            if (outcome == ReadOutcome::unreadable) {
                result.unreadable.push_back({bundleID, path, reason});
                continue;
            }
            const auto parsed = DesktopEntryParser::parse(bytes, options_.locale);
            if (!parsed) {
                result.unreadable.push_back({bundleID, path, parsed.error().message});
                continue;
            }
            const DesktopEntry& entry = parsed.value();
            if (entry.type != QLatin1String("Application") || entry.name.isEmpty() || entry.noDisplay || entry.hidden)
                continue;
            if (!entry.onlyShowIn.isEmpty() && !intersects(options_.currentDesktops, entry.onlyShowIn))
                continue;
            if (intersects(options_.currentDesktops, entry.notShowIn))
                continue;
            if (!entry.tryExec.isEmpty() && !tryExecFound(entry.tryExec))
                continue;
            result.apps.push_back({entry.name, bundleID, path, date, Bookmark::make(path)});
        }
    }
    return result;
}

}  // namespace tb
