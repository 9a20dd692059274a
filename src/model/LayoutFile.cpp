/*
 * Persists the layout at one file path, creating the folder before each read and write. Reads go
 * through a size-limited read that records why it failed, and writes replace the file atomically.
 * keepAside renames the current file to a time-stamped name beside it.
 */
#include "model/LayoutFile.h"

#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace tb {

LayoutFile::LayoutFile(QString path) : path_(std::move(path)) {}

QString LayoutFile::defaultPath() {
    return xdg::tilebloomDataDirectory() + QStringLiteral("/tilebloom_data.json");
}

void LayoutFile::ensureFolder() const {
    // A failure shows up in the following read or write.
    QDir().mkpath(QFileInfo(path_).absolutePath());
}

std::optional<QByteArray> LayoutFile::read() {
    ensureFolder();
    safe_file::ReadOutcome outcome = safe_file::read(path_, safe_file::kDocumentSizeLimit);
    // A missing file is not reported as a problem, so readProblem is empty then. Any other failure
    // keeps its reason until the next read.
    readProblem_ = outcome.problem == safe_file::ReadProblem::missing ? QString() : outcome.reason;
    if (!outcome)
        return std::nullopt;
    return std::move(outcome.bytes);
}

std::optional<Error> LayoutFile::write(const QByteArray& bytes) {
    ensureFolder();
    return writeAtomically(path_, bytes);
}

std::optional<Error> LayoutFile::writeAtomically(const QString& path, const QByteArray& bytes) {
    return safe_file::writeAtomically(path, bytes);
}

QString LayoutFile::asideName(const QString& path, const QString& suffix) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = QStringLiteral("%1.%2-%3").arg(path, suffix, stamp);
    QString name = base;
    // While the stamped name is taken, tries "<base>-2", "<base>-3" and so on until a free name is
    // found.
    for (int n = 2; QFileInfo::exists(name); ++n) name = QStringLiteral("%1-%2").arg(base).arg(n);
    return name;
}

std::optional<QString> LayoutFile::keepAside(const QString& suffix) {
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    const QString target = asideName(path_, suffix);
    // If the rename fails, the file stays where it was and nothing is returned, the same as when
    // there is no file.
    if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

}  // namespace tb
