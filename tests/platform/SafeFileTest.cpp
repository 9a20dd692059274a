/*
 * Tests safe_file::read and safe_file::writeAtomically. read returns a ReadOutcome with a problem
 * kind, the bytes, the modification time and a one-line message. It refuses anything but a regular
 * file unless pipes are accepted, and checks the size limit before reading. writeAtomically writes
 * a temporary file named after the target and removes it when the write fails. It writes through
 * symbolic links, refuses dangling ones, keeps an existing file's permissions and makes a new file
 * 0600.
 */
#include "platform/SafeFile.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tb {
namespace {

using safe_file::ReadProblem;

// No folder is created here, so the parent must already exist.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode is masked to the permission, setuid, setgid and sticky bits. It is 0 when stat fails.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class SafeFileTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString at(const QString& name) const { return folder.filePath(name); }
    // QDir::System is included so FIFOs, special files and dangling links left behind would also
    // show up.
    QStringList entries() const {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
};

// The limit is 10 bytes: "ten" at exactly 10 is read, "eleven" at 11 is refused. A FIFO with no
// writer must fail at once instead of blocking in open or read.
TEST_F(SafeFileTest, ReadsOnlyRegularFilesWithinTheLimitAndNeverWaits) {
    writeAll(at("ten"), "0123456789");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(at("folder")));
    ASSERT_TRUE(QFile::link(at("ten"), at("link")));
    writeAll(at("eleven"), "0123456789A");

    struct Case {
        QString path;
        ReadProblem problem;
        const char* reason;  // part of the message
    };
    for (const Case& c : {
             Case{at("ten"), ReadProblem::none, ""},
             Case{at("link"), ReadProblem::none, ""},  // a link to a regular file is read
             Case{at("missing"), ReadProblem::missing, "No such file"},
             Case{at("fifo"), ReadProblem::notRegularFile, "not a regular file"},  // no writer: must not hang
             Case{at("folder"), ReadProblem::notRegularFile, "not a regular file"},
             Case{QStringLiteral("/dev/null"), ReadProblem::notRegularFile, "not a regular file"},
             Case{at("eleven"), ReadProblem::tooLarge, "larger than 10 bytes"},
         }) {
        const safe_file::ReadOutcome read = safe_file::read(c.path, 10);
        EXPECT_EQ(read.problem, c.problem) << qPrintable(c.path);
        if (c.problem == ReadProblem::none) {
            EXPECT_EQ(read.bytes, QByteArray("0123456789"));
            // A successful read also reports the file's modification time, which must be a real
            // time after the epoch.
            EXPECT_GT(read.modified.tv_sec, 0);
        } else {
            EXPECT_TRUE(read.error.startsWith(QStringLiteral("cannot read ") + c.path + QStringLiteral(": ")))
                << qPrintable(read.error);
            EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.reason))) << qPrintable(read.error);
            EXPECT_FALSE(read.error.contains(QLatin1Char('\n')));
            EXPECT_TRUE(read.bytes.isEmpty());
        }
    }
    // The limit is checked before anything is read: a sparse file far above it is refused.
    ASSERT_EQ(::truncate(QFile::encodeName(at("eleven")).constData(), safe_file::kDocumentSizeLimit + 1), 0);
    // The file is now sparse and far above 10 bytes, so only a size check made before reading can
    // refuse it without reading it all.
    EXPECT_EQ(safe_file::read(at("eleven"), safe_file::kDocumentSizeLimit).problem, ReadProblem::tooLarge);
}

TEST_F(SafeFileTest, PipesAreReadOnlyWhereAccepted) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "[]", 2), 2);
    ::close(ends[1]);
    // The /proc/self/fd path names the pipe's read end. The write end is already closed, so
    // reading stops at end of file after "[]".
    const QString pipePath = QStringLiteral("/proc/self/fd/%1").arg(ends[0]);
    EXPECT_EQ(safe_file::read(pipePath, 10).problem, ReadProblem::notRegularFile);
    const auto read = safe_file::read(pipePath, 10, safe_file::Accept::regularFilesAndPipes);
    ::close(ends[0]);
    EXPECT_EQ(read.problem, ReadProblem::none) << qPrintable(read.error);
    EXPECT_EQ(read.bytes, QByteArray("[]"));

    // A FIFO that nothing writes to gives an error at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    // With pipes accepted, a FIFO that nothing writes to gives "unreadable" at once rather than
    // waiting.
    const auto unwritten = safe_file::read(at("fifo"), 10, safe_file::Accept::regularFilesAndPipes);
    EXPECT_EQ(unwritten.problem, ReadProblem::unreadable);
    EXPECT_TRUE(unwritten.error.contains(QStringLiteral("nothing was written"))) << qPrintable(unwritten.error);
}

TEST_F(SafeFileTest, AFailedWriteNeverReplacesTheFile) {
    // The file size limit makes the write fail part-way, as a full disk does (EFBIG instead of
    // ENOSPC, same path); it applies in a child process only.
    writeAll(at("data"), "old contents");
    // 64 KiB of data against a 4096-byte limit fails well before the write completes.
    const QByteArray large(64 * 1024, 'x');
    const std::optional<QString> error = inChildWithFileSizeLimit(4096, [&] {
        const auto failed = safe_file::writeAtomically(at("data"), large);
        return failed ? failed->message : QString();
    });
    ASSERT_TRUE(error.has_value()) << "the child did not finish";
    // The message names the temporary file, which starts with the target's name plus ".tmp-", not
    // the target itself.
    EXPECT_TRUE(error->startsWith(QStringLiteral("Cannot write ") + at("data.tmp-"))) << qPrintable(*error);
    EXPECT_EQ(readAll(at("data")), QByteArray("old contents"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("data")}) << "the temporary file is removed";

    // Without the limit the same write succeeds.
    EXPECT_FALSE(safe_file::writeAtomically(at("data"), large).has_value());
    EXPECT_EQ(readAll(at("data")), large);
}

// "relative" points to dotfiles/real.json relative to its own folder, and "chain" is a link to
// that link. Each write uses the link's encoded path as content, so the two passes write different
// bytes.
TEST_F(SafeFileTest, WritingFollowsSymbolicLinksAndRefusesDanglingOnes) {
    ASSERT_TRUE(QDir().mkdir(at("dotfiles")));
    writeAll(at("dotfiles/real.json"), "old");
    ASSERT_EQ(::symlink("dotfiles/real.json", QFile::encodeName(at("relative")).constData()), 0);
    ASSERT_TRUE(QFile::link(at("relative"), at("chain")));  // a link to a link

    for (const QString& link : {at("relative"), at("chain")}) {
        const QByteArray bytes = QFile::encodeName(link);
        ASSERT_FALSE(safe_file::writeAtomically(link, bytes).has_value()) << qPrintable(link);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << qPrintable(link);
        EXPECT_EQ(readAll(at("dotfiles/real.json")), bytes);
    }
    // The only file in dotfiles is still the real one: no temporary file is left, and no file has
    // replaced a link.
    EXPECT_EQ(QDir(at("dotfiles")).entryList(QDir::Files), QStringList{QStringLiteral("real.json")});

    // The message gives the resolved path of the missing target, even though the link stores a
    // relative one.
    ASSERT_EQ(::symlink("dotfiles/gone.json", QFile::encodeName(at("dangling")).constData()), 0);
    const auto error = safe_file::writeAtomically(at("dangling"), "new");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, QStringLiteral("Cannot write %1: it is a symbolic link to %2, which does not exist")
                                  .arg(at("dangling"), at("dotfiles/gone.json")));
    EXPECT_TRUE(QFileInfo(at("dangling")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(at("dotfiles/gone.json")));
}

// An existing file made 0644 keeps that mode after being replaced. A file created fresh gets 0600.
TEST_F(SafeFileTest, AReplacedFileKeepsItsPermissionsAndANewOneIsPrivate) {
    writeAll(at("shared"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(at("shared")).constData(), 0644), 0);
    ASSERT_FALSE(safe_file::writeAtomically(at("shared"), "new").has_value());
    EXPECT_EQ(modeOf(at("shared")), 0644u);
    ASSERT_FALSE(safe_file::writeAtomically(at("fresh"), "new").has_value());
    EXPECT_EQ(modeOf(at("fresh")), 0600u);
}

}  // namespace
}  // namespace tb
