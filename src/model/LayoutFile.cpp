#include "model/LayoutFile.h"

#include "platform/XdgPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tb {

namespace {

QString systemError(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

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
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<Error> LayoutFile::write(const QByteArray& bytes) {
    ensureFolder();
    return writeAtomically(path_, bytes);
}

std::optional<Error> LayoutFile::writeAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".tmp-XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Error{systemError(QStringLiteral("Cannot create a temporary file in"), folder)};
    const QString temporaryName = QFile::decodeName(temporary);
    auto fail = [&](const QString& what) {
        Error error{systemError(what, temporaryName)};
        ::close(fd);
        ::unlink(temporary.constData());
        return error;
    };
    if (!writeAll(fd, bytes))
        return fail(QStringLiteral("Cannot write"));
    // mkstemp creates the file readable by its owner only, like the layout file should be.
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("Cannot flush"));
    if (::close(fd) != 0) {
        Error error{systemError(QStringLiteral("Cannot close"), temporaryName)};
        ::unlink(temporary.constData());
        return error;
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        Error error{systemError(QStringLiteral("Cannot replace"), path)};
        ::unlink(temporary.constData());
        return error;
    }
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

QString LayoutFile::asideName(const QString& path, const QString& suffix) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = QStringLiteral("%1.%2-%3").arg(path, suffix, stamp);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) name = QStringLiteral("%1-%2").arg(base).arg(n);
    return name;
}

std::optional<QString> LayoutFile::keepAside(const QString& suffix) {
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    const QString target = asideName(path_, suffix);
    if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

}  // namespace tb
