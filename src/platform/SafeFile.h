#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <optional>

namespace tb {

// Reading and writing the files that hold the user's work and settings, and the files that come
// from outside (desktop entries, files named on the command line):
//  - reading opens only regular files, and looks at the file's type without blocking, so a FIFO
//    or a device never hangs the program; a file above its size limit is refused before any of
//    it is read;
//  - writing is atomic: a temporary file beside the target, every write, the flush to the disk
//    and the rename checked, so a full disk or any other failure leaves the old file as it was;
//    a symbolic link is followed and its target replaced (a dangling link is an error).
// Every failure is one line that names the file.
namespace safe_file {

// The limit for the layout file and the settings file: a real one is well under 1 MB.
inline constexpr qint64 kDocumentSizeLimit = 64LL * 1024 * 1024;

// Room left in a read buffer past the file's end.
inline constexpr qsizetype kReadSlack = 64;

enum class ReadProblem { none, missing, notRegularFile, tooLarge, unreadable };

struct ReadOutcome {
    ReadProblem problem = ReadProblem::none;
    QByteArray bytes;          // the whole file, when there is no problem; its buffer has
                               // at least kReadSlack bytes of room past the end
    std::timespec modified{};  // the file's modification time, when there is no problem
    QString reason;            // why, when there is a problem ("it is not a regular file")
    QString error;             // the same as one line naming the file

    [[nodiscard]] bool ok() const { return problem == ReadProblem::none; }
    explicit operator bool() const { return ok(); }
};

// What a reader takes besides regular files. Files the program finds by itself are regular
// files only; a file named on the command line may also be a pipe (`<(command)`), read to its
// end. A FIFO that nothing writes to reads as an error at once, it does not wait for a writer.
enum class Accept { regularFiles, regularFilesAndPipes };

// Reads the whole file at `path`, if it holds at most `sizeLimit` bytes.
[[nodiscard]] ReadOutcome read(const QString& path, qint64 sizeLimit, Accept accept = Accept::regularFiles);
// The same with the path in the file system's encoding (names need not be valid text).
[[nodiscard]] ReadOutcome read(const QByteArray& nativePath, qint64 sizeLimit, Accept accept = Accept::regularFiles);

// Replaces the file at `path` (or the target of the symbolic link at `path`) with `bytes`, as
// described above. A replaced file keeps its permissions; a new one is readable by its owner
// only. Returns the error when the file was not replaced.
[[nodiscard]] std::optional<Error> writeAtomically(const QString& path, const QByteArray& bytes);

// An exclusive lock held on the lock file `lockPath` (created when missing, never removed) for
// as long as the object lives: another process asking for the same lock waits until it ends.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const QString& lockPath);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    // Set when the lock could not be taken.
    [[nodiscard]] const std::optional<Error>& error() const { return error_; }

private:
    int fd_ = -1;
    std::optional<Error> error_;
};

}  // namespace safe_file
}  // namespace tb
