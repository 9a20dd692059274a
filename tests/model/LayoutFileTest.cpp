/*
 * Exercises the layout file store and the legacy database locator against real files in temporary
 * folders. The LayoutFile tests check four things: a missing file reads as nothing, writes replace
 * the file whole without leaving temporaries, failures come back as error values, and keepAside
 * moves the file to a unique sibling name. A fork-and-kill test saves changing layouts in a child
 * process and checks after each SIGKILL that the file still decodes to a layout the child
 * produced. The locator tests pass a small shell script as the program to run and a temporary
 * folder as the root, and defaultDatabasePath is checked against a table of language lists.
 */
#include "model/LayoutFile.h"
#include "model/LayoutFileCodec.h"
#include "model/LegacyDatabaseLocator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <random>

using namespace tb;

namespace {

// Creates any missing parent folders before writing, so tests can name nested paths directly; an
// empty permissions value leaves the mode the file was created with.
void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE works here only because the function returns void; on failure it returns from
    // writeFile, not from the calling test, which then goes on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    // Permissions are applied after the content is written and the file closed; the locator tests
    // pass owner read and execute so the script can be run.
    if (permissions)
        file.setPermissions(permissions);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a comparison with expected content
    // fails instead of aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(LayoutFile, WritesAtomicallyAndCreatesItsFolder) {
    QTemporaryDir dir;
    LayoutFile file(dir.filePath("a/b/tilebloom_data.json"));
    // A missing file reads as nullopt, not as an empty array.
    EXPECT_EQ(file.read(), std::nullopt);
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b")).isDir());  // created on access

    // write returns nullopt on success; the second write checks that an existing file is replaced,
    // not appended to.
    EXPECT_EQ(file.write("[]"), std::nullopt);
    EXPECT_EQ(file.read(), QByteArray("[]"));
    EXPECT_EQ(file.write("[ ]"), std::nullopt);
    EXPECT_EQ(file.read(), QByteArray("[ ]"));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.filePath("a/b")).entryList(QDir::Files), QStringList{"tilebloom_data.json"});
}

TEST(LayoutFile, AFailedWriteReportsTheErrorAndLeavesNoTemporaryFile) {
    // The rename cannot replace a folder that is in the way, whoever runs the test.
    QTemporaryDir dir;
    const QString path = dir.filePath("tilebloom_data.json");
    // Writing path/keep makes tilebloom_data.json a folder, which is what blocks the rename.
    writeFile(path + "/keep", "kept");
    LayoutFile file(path);
    const auto error = file.write("[]");
    ASSERT_TRUE(error);
    // The message begins with the target path, so the file that could not be replaced is named.
    EXPECT_TRUE(error->message.startsWith("Cannot replace " + path)) << error->message.toStdString();
    EXPECT_EQ(readFile(path + "/keep"), "kept");
    // Only the blocking folder remains: the temporary file made for the failed write has been
    // removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tilebloom_data.json"});

    // Unlike the LayoutFile accessor, the static writeAtomically does not create the folder, so a
    // missing parent makes the temporary file itself fail.
    const auto noFolder = LayoutFile::writeAtomically(dir.filePath("missing/tilebloom_data.json"), "[]");
    ASSERT_TRUE(noFolder);
    EXPECT_TRUE(noFolder->message.startsWith("Cannot create a temporary file in")) << noFolder->message.toStdString();
}

TEST(LayoutFile, KeepAsideMovesTheFileUnderAFreshName) {
    QTemporaryDir dir;
    LayoutFile file(dir.filePath("tilebloom_data.json"));
    EXPECT_EQ(file.keepAside("corrupt"), std::nullopt);  // nothing to keep

    ASSERT_EQ(file.write("first"), std::nullopt);
    // keepAside returns the new path when it moved a file; the original name is then free, so the
    // next write creates a fresh file.
    const auto first = file.keepAside("corrupt");
    ASSERT_TRUE(first);
    ASSERT_EQ(file.write("second"), std::nullopt);
    const auto second = file.keepAside("corrupt");
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);  // same second: a counter keeps both
    EXPECT_TRUE(QFileInfo(*first).fileName().startsWith("tilebloom_data.json.corrupt-"));
    EXPECT_EQ(readFile(*first), "first");
    EXPECT_EQ(readFile(*second), "second");
    // After the second move nothing is left under the original name.
    EXPECT_EQ(file.read(), std::nullopt);
}

// A child saves ever-changing layouts as fast as it can and is killed at arbitrary moments;
// after every kill the file must decode to one complete layout that the child wrote.
TEST(LayoutFile, SurvivesBeingKilledWhileSaving) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tilebloom_data.json");
    // Builds a layout determined by n: (n % 7) + 1 pages of 50 + n % 13 apps each, with n as every
    // page title. For example, n = 20 gives 7 pages of 57 apps. The page title later tells which
    // layout a decoded file holds.
    auto layoutNumber = [](int n) {
        RudidiveItem::List pages;
        for (int p = 0; p <= n % 7; ++p) {
            RudidiveItem::List items;
            for (int i = 0; i < 50 + n % 13; ++i) {
                const QString id = QStringLiteral("app-%1-%2-%3").arg(n).arg(p).arg(i);
                // The 40-byte bookmark filled with char(n) adds bulk to every app and differs
                // between layouts.
                items.push_back(RudidiveItem::makeApp(id, id, {id, double(n), QByteArray(40, char(n))}));
            }
            pages.push_back(RudidiveItem::makePage(QStringLiteral("page-%1").arg(n), QString::number(n), items));
        }
        return pages;
    };
    // A fixed seed makes the number of saves before each kill the same on every run.
    std::mt19937 random(12345);
    int rounds = 0;
    for (int round = 0; round < 60; ++round) {
        // The pipe carries one byte per finished save, so the parent kills only after a known
        // number of complete saves.
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            // Each round starts at round * 100000, so no two rounds write the same layout number.
            // The child exits with 2 if a save fails and with 0 once the parent has closed the
            // pipe, and either exit fails the WIFSIGNALED check below.
            for (int n = round * 100000;; ++n) {
                if (LayoutFile::writeAtomically(path, LayoutFileCodec::encode(layoutNumber(n))))
                    ::_exit(2);
                const char tick = 1;
                if (::write(progress[1], &tick, 1) != 1)
                    ::_exit(0);
            }
        }
        ::close(progress[1]);
        // Wait for a random number of completed saves, then kill during the next one.
        const int saves = 1 + static_cast<int>(random() % 4);
        char tick;
        // Blocks until the chosen number of ticks arrive; by then the child is in, or about to
        // start, a further save.
        for (int i = 0; i < saves; ++i) ASSERT_EQ(::read(progress[0], &tick, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        // Any other status means the child exited by itself: a save failed or the pipe broke.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        const auto decoded = LayoutFileCodec::decode(readFile(path));
        ASSERT_TRUE(decoded) << "round " << round << ": " << decoded.error().message.toStdString();
        // The first page title gives n back, so the whole expected layout can be rebuilt and
        // compared; a torn file fails decode above or differs here.
        const int n = decoded.value()[0].title()->toInt();
        EXPECT_EQ(decoded.value(), layoutNumber(n)) << "round " << round;
        ++rounds;
    }
    // Every round must reach the end; an earlier failed ASSERT stops the test before this count.
    EXPECT_EQ(rounds, 60);
}

TEST(LegacyDatabaseLocator, FindsTheFirstDockFolderWithADatabase) {
    QTemporaryDir dir;
    const QString root = dir.filePath("private");
    // The script answers only the DARWIN_USER_DIR query and prints the folder padded with spaces,
    // so the test passes only if the locator trims that output and looks the folder up under root.
    const QString program = dir.filePath("getconf");
    writeFile(program, "#!/bin/sh\n[ \"$1\" = DARWIN_USER_DIR ] || exit 3\necho '  /var/folders/xy/T/  '\n",
              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString folder = root + "/var/folders/xy/T/";
    QDir().mkpath(folder + "com.apple.dock.a/db");  // no database file here
    writeFile(folder + "com.apple.dock.c/db/db", "c");
    // Expecting b although c was written first shows the search goes by name, not creation order,
    // and skips folder a, which has no db/db file.
    writeFile(folder + "com.apple.dock.b/db/db", "b");
    writeFile(folder + "com.apple.docks/db/db", "not a dock folder");

    // locate returns a result that can fail, holding an optional path; both levels are checked.
    const auto found = LegacyDatabaseLocator(program, root).locate();
    ASSERT_TRUE(found);
    ASSERT_TRUE(found.value());
    EXPECT_EQ(readFile(*found.value()), "b");
}

TEST(LegacyDatabaseLocator, FailsOrFindsNothingAsTheProgramDecides) {
    QTemporaryDir dir;
    const QString failing = dir.filePath("failing");
    // A program that runs but exits with status 1 gives an empty optional, not an error.
    writeFile(failing, "#!/bin/sh\necho 'unknown variable'\nexit 1\n", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto nothing = LegacyDatabaseLocator(failing, dir.path()).locate();
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing.value());

    // A program that cannot be started is an error, unlike one that runs and fails.
    const auto missing = LegacyDatabaseLocator(dir.filePath("no-such-program"), dir.path()).locate();
    EXPECT_FALSE(missing.ok());

    // On Linux the real getconf does not know the variable.
    if (QFileInfo::exists("/usr/bin/getconf")) {
        const auto real = LegacyDatabaseLocator().locate();
        ASSERT_TRUE(real);
        EXPECT_FALSE(real.value());
    }
}

TEST(LegacyDatabaseLocator, DefaultDatabaseFollowsTheFirstLanguage) {
    QTemporaryDir dir;
    writeFile(dir.filePath("db"), "zh");
    writeFile(dir.filePath("db-en"), "en");
    const std::pair<QStringList, const char*> cases[] = {
        {{"zh-Hans-CN", "en"}, "db"}, {{"zh_TW"}, "db"}, {{"en-US", "zh"}, "db-en"}, {{"de"}, "db-en"}, {{}, "db-en"}};
    for (const auto& [languages, name] : cases)
        EXPECT_EQ(defaultDatabasePath(dir.path(), languages), dir.filePath(name)) << languages.join(',').toStdString();
    QTemporaryDir empty;
    // When neither database file exists the result is nullopt.
    EXPECT_EQ(defaultDatabasePath(empty.path(), {"en"}), std::nullopt);
}
