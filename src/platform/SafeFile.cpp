#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tb::safe_file {

namespace {

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString systemError(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, errnoText());
}

QString sizeText(qint64 bytes) {
    constexpr qint64 megabyte = 1024 * 1024;
    if (bytes % megabyte == 0)
        return QStringLiteral("%1 MB").arg(bytes / megabyte);
    return QStringLiteral("%1 bytes").arg(bytes);
}

ReadOutcome failure(ReadProblem problem, const QByteArray& nativePath, const QString& reason) {
    ReadOutcome outcome;
    outcome.problem = problem;
    outcome.reason = reason;
    outcome.error = QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(nativePath), reason);
    return outcome;
}

// Opens `nativePath` for reading if it is a regular file (or a pipe, when accepted). The open
// does not block: a FIFO with no writer or a device opens at once, and fstat then tells what it
// is.
ReadOutcome openFile(const QByteArray& nativePath, Accept accept, int& fd, struct stat& info) {
    fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const ReadProblem problem = errno == ENOENT ? ReadProblem::missing : ReadProblem::unreadable;
        return failure(problem, nativePath, errnoText());
    }
    if (::fstat(fd, &info) != 0) {
        ReadOutcome outcome = failure(ReadProblem::unreadable, nativePath, errnoText());
        ::close(fd);
        fd = -1;
        return outcome;
    }
    const bool isAcceptedPipe = accept == Accept::regularFilesAndPipes && S_ISFIFO(info.st_mode);
    if (!S_ISREG(info.st_mode) && !isAcceptedPipe) {
        ::close(fd);
        fd = -1;
        return failure(ReadProblem::notRegularFile, nativePath, QStringLiteral("it is not a regular file"));
    }
    return {};
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The file a write to `path` replaces: `path` itself, or the final target of the symbolic link
// there (so links kept in a dotfile folder stay links).
Result<QString> writeTarget(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(native.constData(), resolved) == nullptr) {
        if (errno == ENOENT) {
            return Error{QStringLiteral("Cannot write %1: it is a symbolic link to %2, which does not exist")
                             .arg(path, QFileInfo(path).symLinkTarget())};
        }
        return Error{systemError(QStringLiteral("Cannot follow the symbolic link"), path)};
    }
    return QFile::decodeName(resolved);
}

}  // namespace

ReadOutcome read(const QString& path, qint64 sizeLimit, Accept accept) {
    return read(QFile::encodeName(path), sizeLimit, accept);
}

ReadOutcome read(const QByteArray& nativePath, qint64 sizeLimit, Accept accept) {
    int fd = -1;
    struct stat info {};
    ReadOutcome outcome = openFile(nativePath, accept, fd, info);
    if (!outcome)
        return outcome;
    const bool isPipe = S_ISFIFO(info.st_mode);
    if (isPipe) {
        // A writer that is there may take its time; one that is not gives the end at once.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    auto tooLarge = [&] {
        ::close(fd);
        return failure(ReadProblem::tooLarge, nativePath,
                       QStringLiteral("it is larger than %1").arg(sizeText(sizeLimit)));
    };
    if (info.st_size > sizeLimit)
        return tooLarge();
    // One byte more than the file's size, so that a file that grew since is noticed; the buffer
    // only grows in steps while the file keeps going, and never past the limit. Room to spare
    // past the end lets a parser that reads in wide blocks read the bytes in place.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size) + 1 + kReadSlack);
    bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > sizeLimit)
                return tooLarge();
            bytes.resize(std::min<qsizetype>(done + 64 * 1024, static_cast<qsizetype>(sizeLimit) + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            outcome = failure(ReadProblem::unreadable, nativePath, errnoText());
            ::close(fd);
            return outcome;
        }
        if (got == 0)
            break;
        done += got;
    }
    ::close(fd);
    if (isPipe && done == 0)
        return failure(ReadProblem::unreadable, nativePath, QStringLiteral("it is a pipe that nothing was written to"));
    if (bytes.capacity() < done + kReadSlack)  // the file grew while it was read
        bytes.reserve(done + kReadSlack);
    bytes.resize(done);
    outcome.bytes = std::move(bytes);
    outcome.modified = info.st_mtim;
    return outcome;
}

std::optional<Error> writeAtomically(const QString& path, const QByteArray& bytes) {
    const Result<QString> resolved = writeTarget(path);
    if (!resolved)
        return resolved.error();
    const QString& target = resolved.value();
    const QByteArray nativeTarget = QFile::encodeName(target);
    const QString folder = QFileInfo(target).absolutePath();

    // mkstemp creates the file readable by its owner only; a file that is replaced keeps the
    // permissions it had.
    struct stat existing {};
    const bool replacesFile = ::stat(nativeTarget.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QByteArray temporary = nativeTarget + ".tmp-XXXXXX";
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
    if (replacesFile && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(QStringLiteral("Cannot set the permissions of"));
    if (!writeAll(fd, bytes))
        return fail(QStringLiteral("Cannot write"));
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("Cannot flush"));
    if (::close(fd) != 0) {
        Error error{systemError(QStringLiteral("Cannot close"), temporaryName)};
        ::unlink(temporary.constData());
        return error;
    }
    if (::rename(temporary.constData(), nativeTarget.constData()) != 0) {
        Error error{systemError(QStringLiteral("Cannot replace"), target)};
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

ExclusiveLock::ExclusiveLock(const QString& lockPath) {
    // Opened without O_CREAT when it exists: on a read-only file system that fails even for an
    // existing file, and the write that follows has the better message.
    const QByteArray nativePath = QFile::encodeName(lockPath);
    fd_ = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0 && errno == ENOENT)
        fd_ = ::open(nativePath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) {
        error_ = Error{systemError(QStringLiteral("Cannot create the lock file"), lockPath)};
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = Error{systemError(QStringLiteral("Cannot lock"), lockPath)};
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

ExclusiveLock::~ExclusiveLock() {
    if (fd_ >= 0)
        ::close(fd_);  // closing releases the lock
}

}  // namespace tb::safe_file
