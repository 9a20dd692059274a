/*
 * Makes a private copy of a database file together with its -journal and -wal companions, so it
 * can be read without touching the live files. take copies all three through copyFile and records
 * each file's FileVersion as it was opened. It then stats the originals again and returns the
 * snapshot only if every version still matches, including companions that are still missing.
 * Otherwise the copy is discarded and a fresh one is taken, up to the given number of attempts.
 * The afterCopy callback runs between the copying and the recheck.
 */
#include "model/DatabaseSnapshot.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <optional>

namespace tb {

namespace {

// What tells one version of a file from another.
struct FileVersion {
    // Device and inode reveal a file that was replaced; size and the two timestamps reveal writes
    // in place.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileVersion of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    // Times are compared down to the nanosecond, so a rewrite within the same second still counts
    // as a change.
    friend bool operator==(const FileVersion& a, const FileVersion& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
    }
};

// The version of the file at `path` now; nothing when it does not exist.
std::optional<FileVersion> versionAt(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileVersion::of(info);
}

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class CopyOutcome { copied, missing, failed };

// Copies one regular file; reports the version that was read. Opening without blocking and
// checking the type first keeps a FIFO or device in its place from hanging the reader.
CopyOutcome copyFile(const QByteArray& from, const QByteArray& to, std::optional<FileVersion>& version,
                     QString& reason) {
    const int in = ::open(from.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        // A missing file is not an error here; take decides whether it matters.
        if (errno == ENOENT)
            return CopyOutcome::missing;
        reason = systemMessage(errno);
        return CopyOutcome::failed;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        // If fstat itself failed, info stays zeroed, so the message says it is not a regular file.
        reason = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder, not a database file")
                                       : QStringLiteral("it is not a regular file");
        ::close(in);
        return CopyOutcome::failed;
    }
    // The version comes from the open descriptor, so it describes the file actually being read
    // even if the path is replaced afterwards.
    version = FileVersion::of(info);
    // O_EXCL refuses an existing destination instead of writing into it, and 0600 limits the copy
    // to its owner.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        reason = systemMessage(errno);
        ::close(in);
        return CopyOutcome::failed;
    }
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A count of zero means end of file; a negative count is a read error.
        if (got <= 0) {
            if (got < 0) {
                reason = systemMessage(errno);
                ok = false;
            }
            break;
        }
        // write may accept fewer bytes than asked, so the loop resumes from done until the whole
        // chunk is written.
        for (ssize_t done = 0; done < got && ok;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                reason = QStringLiteral("cannot copy it: %1").arg(systemMessage(errno));
                ok = false;
            }
            done += written > 0 ? written : 0;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // A close failure on the copy is reported only when nothing failed earlier, so the first
    // reason is kept.
    if (::close(out) != 0 && ok) {
        reason = QStringLiteral("cannot copy it: %1").arg(systemMessage(errno));
        ok = false;
    }
    return ok ? CopyOutcome::copied : CopyOutcome::failed;
}

}  // namespace

Result<std::unique_ptr<DatabaseSnapshot>> DatabaseSnapshot::take(const QString& path, int attempts,
                                                                 const std::function<void()>& afterCopy) {
    // Index 0 is the database itself; only its absence is fatal, and the companions are optional.
    static const char* const kSuffixes[] = {"", "-journal", "-wal"};
    const QByteArray original = QFile::encodeName(path);
    auto failure = [&](const QString& reason) { return Error{QStringLiteral("%1: %2").arg(path, reason)}; };

    // With attempts of zero or less, no copy is made and the kept-changing error is returned.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Each attempt starts in a new folder; the previous attempt's snapshot is released when
        // its pointer goes out of scope.
        std::unique_ptr<DatabaseSnapshot> snapshot(new DatabaseSnapshot());
        if (!snapshot->folder_.isValid())
            return failure(QStringLiteral("cannot create a private folder to read it in: %1")
                               .arg(snapshot->folder_.errorString()));
        const QByteArray copy = QFile::encodeName(snapshot->path());
        // A companion that was missing leaves its entry empty, and the recheck compares that
        // against a file that is still missing.
        std::optional<FileVersion> read[3];
        for (int i = 0; i < 3; ++i) {
            QString reason;
            const CopyOutcome outcome = copyFile(original + kSuffixes[i], copy + kSuffixes[i], read[i], reason);
            if (outcome == CopyOutcome::missing && i == 0)
                return failure(QStringLiteral("unable to open database file"));
            if (outcome == CopyOutcome::failed)
                return failure(i == 0 ? reason : QStringLiteral("its %1 file: %2").arg(kSuffixes[i] + 1, reason));
        }
        if (afterCopy)
            afterCopy();
        // The copy is consistent when no file changed, appeared or vanished while it was taken.
        bool unchanged = true;
        // Any difference, including a companion appearing or vanishing, ends the check and leads
        // to another attempt.
        for (int i = 0; i < 3 && unchanged; ++i) unchanged = versionAt(original + kSuffixes[i]) == read[i];
        if (unchanged)
            return snapshot;
    }
    return failure(QStringLiteral("the database kept changing while it was copied (tried %1 times)").arg(attempts));
}

}  // namespace tb
