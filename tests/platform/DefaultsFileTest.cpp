/*
 * Exercises the defaults file codec and two defaults stores. The codec turns a map of typed values
 * into JSON and back, with dates and bytes wrapped in objects under "$date" and "$data". It
 * refuses damaged input with a message that names the key at fault. The FileDefaultsStore tests
 * work on a path inside a fresh temporary folder. They check that reading alone never creates or
 * changes the file, and that a damaged or unusual file is moved aside only at the first write.
 * They also check that keys the store did not set survive its rewrites, and that edits by another
 * writer are taken in and reported once.
 */
#include "platform/DefaultsFileCodec.h"
#include "platform/FileDefaultsStore.h"
#include "platform/InMemoryDefaultsStore.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tb {
namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads as empty contents
// instead of failing inside the helper.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folder is created first because the fixture's path has a subfolder that QTemporaryDir
// does not create. ASSERT_TRUE in a void helper returns only from the helper, so the calling test
// keeps running.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The decoded map must equal the original with types intact. 151 stays a qint64, 150.5 stays a
// double, and the null QVariant inside the list survives.
TEST(DefaultsFileCodecTest, EveryKindOfValueReadsBackAsWritten) {
    const QDateTime date(QDate(2026, 12, 13), QTime(8, 23, 20, 123), QTimeZone::utc());
    // The bytes value is built with an explicit length of 11, so its leading zero byte is kept
    // rather than ending the string.
    const QVariantMap values{
        {QStringLiteral("bool"), true},
        {QStringLiteral("whole"), qint64(151)},
        {QStringLiteral("fraction"), 150.5},
        {QStringLiteral("text"), QStringLiteral("Straße ⌘")},
        {QStringLiteral("date"), date},
        {QStringLiteral("bytes"), QByteArray("\x00\xff shortcut", 11)},
        {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), QVariant()}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("keyCode"), qint64(49)}, {QStringLiteral("when"), date}}},
    };
    // The value is encoded and decoded in one step. A failed decode carries its reason in
    // error().message, which the assertion prints.
    const auto decoded = defaults_file::decode(defaults_file::encode(values));
    ASSERT_TRUE(decoded) << qPrintable(decoded.error().message);
    EXPECT_EQ(decoded.value(), values);
    // This pins the exact text of a date with its milliseconds and the "Z" suffix. It also pins
    // the space after the colon, so the encoder's formatting is part of the contract.
    EXPECT_TRUE(defaults_file::encode(values).contains("\"$date\": \"2026-12-13T08:23:20.123Z\""));
}

// Each case pairs damaged bytes with a fragment that the error message must contain; the whole
// message is not compared.
TEST(DefaultsFileCodecTest, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* bytes;
        const char* reason;
    };
    for (const Case& c : {
             Case{"", "not valid JSON"},
             Case{"{\"tilebloom.rows\": 5", "not valid JSON"},
             Case{"[1, 2]", "not a JSON object"},
             Case{"{\"d\": {\"$date\": \"yesterday\"}}", "key \"d\" holds a date"},
             Case{"{\"b\": {\"$data\": \"%%%\"}}", "key \"b\" holds bytes that are not valid Base64"},
             Case{"{\"a\\nb\": {\"$date\": \"x\"}}", "key \"a\\u000ab\" holds a date"},  // stays on one line
         }) {
        const auto decoded = defaults_file::decode(QByteArray(c.bytes));
        ASSERT_FALSE(decoded) << c.bytes;
        EXPECT_TRUE(decoded.error().message.contains(QString::fromUtf8(c.reason)))
            << c.bytes << " -> " << qPrintable(decoded.error().message);
    }
}

// Numbers read as true when nonzero, so 0.5 is true and 0 is false. The strings "YES" and "2" read
// as true and "maybe" as false. A date and a missing key read as false.
TEST(DefaultsStoreTest, BooleanReadingFollowsTheDefaultsRules) {
    InMemoryDefaultsStore store({{QStringLiteral("true"), true},
                                 {QStringLiteral("one"), qint64(1)},
                                 {QStringLiteral("zero"), qint64(0)},
                                 {QStringLiteral("half"), 0.5},
                                 {QStringLiteral("yes"), QStringLiteral("YES")},
                                 {QStringLiteral("two"), QStringLiteral("2")},
                                 {QStringLiteral("word"), QStringLiteral("maybe")},
                                 {QStringLiteral("date"), QDateTime::currentDateTimeUtc()}});
    const std::vector<std::pair<const char*, bool>> expected = {
        {"true", true}, {"one", true},  {"zero", false}, {"half", true},    {"yes", true},
        {"two", true},  {"word", false}, {"date", false}, {"missing", false},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(store.boolValue(QString::fromLatin1(key)), value) << key;
    }
}

// Each test gets its own empty temporary folder. path() points into a Tilebloom subfolder that
// does not exist yet, so a write must create it.
class FileDefaultsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path() const { return folder.path() + QStringLiteral("/Tilebloom/defaults.json"); }
};

// Constructing a store on a missing file gives no keys and no corrupt flag, and leaves the file
// uncreated.
TEST_F(FileDefaultsStoreTest, AMissingFileGivesNoValuesAndIsNotCreatedByReading) {
    FileDefaultsStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_FALSE(store.isFileCorrupt());
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// The file starts with a key from another component and an old rows value. Rows is replaced,
// columns is added and the shortcut entry is kept with its nested keyCode.
TEST_F(FileDefaultsStoreTest, WritesKeepKeysOfOtherComponents) {
    writeAll(path(), R"({"shortcut.toggleLauncher": {"keyCode": 49, "modifiers": 256}, "tilebloom.rows": 5})");
    FileDefaultsStore store(path());
    store.setValues({{QStringLiteral("tilebloom.rows"), 6.0}, {QStringLiteral("tilebloom.columns"), 8.0}});

    FileDefaultsStore reread(path());
    EXPECT_EQ(reread.value(QStringLiteral("tilebloom.rows")).toDouble(), 6.0);
    EXPECT_EQ(reread.value(QStringLiteral("tilebloom.columns")).toDouble(), 8.0);
    EXPECT_EQ(reread.value(QStringLiteral("shortcut.toggleLauncher")).toMap().value(QStringLiteral("keyCode")).toLongLong(),
              49);
    // A valid file is rewritten in place, so no ".corrupt" copy may appear beside it.
    EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/Tilebloom")).entryList({QStringLiteral("*.corrupt*")}).isEmpty());
}

TEST_F(FileDefaultsStoreTest, ADamagedFileIsKeptAsideBeforeTheFirstWrite) {
    const QByteArray damaged = "{\"tilebloom.rows\": 7, oops";
    writeAll(path(), damaged);
    FileDefaultsStore store(path());
    EXPECT_TRUE(store.isFileCorrupt());
    // The rows value of 7 in the damaged text is not salvaged; the store behaves as if the file
    // held nothing.
    EXPECT_FALSE(store.value(QStringLiteral("tilebloom.rows")).isValid());
    EXPECT_EQ(readAll(path()), damaged) << "reading alone never touches the damaged file";

    // The first write moves the damaged bytes to path + ".corrupt" and then writes a fresh file
    // holding the new value.
    store.setValue(QStringLiteral("tilebloom.rows"), 6.0);
    EXPECT_EQ(readAll(path() + QStringLiteral(".corrupt")), damaged);
    EXPECT_EQ(FileDefaultsStore(path()).value(QStringLiteral("tilebloom.rows")).toDouble(), 6.0);

    // A second damaged file does not replace the first one kept aside.
    writeAll(path(), "not json either");
    // ".corrupt" is already taken now, so the second damaged file is kept under a name starting
    // "defaults.json.corrupt-". Exactly one such file must exist.
    FileDefaultsStore again(path());
    again.setValue(QStringLiteral("tilebloom.rows"), 7.0);
    EXPECT_EQ(readAll(path() + QStringLiteral(".corrupt")), damaged);
    const QStringList kept =
        QDir(folder.path() + QStringLiteral("/Tilebloom")).entryList({QStringLiteral("defaults.json.corrupt-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readAll(folder.path() + QStringLiteral("/Tilebloom/") + kept.first()), QByteArray("not json either"));
}

// The subscription object is kept in scope for the whole test, so the callback stays registered
// while the other store writes.
TEST_F(FileDefaultsStoreTest, ChangesByAnotherProcessAreTakenInAndReported) {
    FileDefaultsStore running(path());
    running.setValue(QStringLiteral("tilebloom.rows"), 5.0);
    running.startWatching();
    int reports = 0;
    auto subscription = running.observeExternalChanges([&] { ++reports; });

    FileDefaultsStore other(path());  // plays `tilebloomctl config set`
    other.setValue(QStringLiteral("tilebloom.rows"), 8.0);

    // Changes arrive through the event loop, so the loop runs in waits of up to 50 ms until a
    // report comes or 10 seconds pass.
    QElapsedTimer waited;
    waited.start();
    while (reports == 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Exactly one report is expected, and the running store must already hold the other store's
    // value of 8.
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(running.value(QStringLiteral("tilebloom.rows")).toDouble(), 8.0);

    // Our own writes are not reported back to us.
    running.setValue(QStringLiteral("tilebloom.rows"), 6.0);
    // Right after its own write, reloadIfChanged finds nothing new and the report counter stays at
    // 1.
    EXPECT_FALSE(running.reloadIfChanged());
    EXPECT_EQ(reports, 1);
}

// An outside write of unreadable text is not taken in; the store keeps 6. At its next write the
// store moves the garbage aside as ".corrupt". The new file holds the kept rows along with the new
// columns.
TEST_F(FileDefaultsStoreTest, AnExternalChangeIntoSomethingUnreadableKeepsTheCurrentValues) {
    FileDefaultsStore running(path());
    running.setValue(QStringLiteral("tilebloom.rows"), 6.0);
    writeAll(path(), "{ garbage");
    EXPECT_FALSE(running.reloadIfChanged());
    EXPECT_EQ(running.value(QStringLiteral("tilebloom.rows")).toDouble(), 6.0);
    running.setValue(QStringLiteral("tilebloom.columns"), 7.0);
    EXPECT_EQ(readAll(path() + QStringLiteral(".corrupt")), QByteArray("{ garbage"));
    EXPECT_EQ(FileDefaultsStore(path()).value(QStringLiteral("tilebloom.rows")).toDouble(), 6.0);
}

TEST_F(FileDefaultsStoreTest, AWriterThatReadLongAgoKeepsWhatAnotherStoredSince) {
    const QString rows = QStringLiteral("tilebloom.rows");
    const QString columns = QStringLiteral("tilebloom.columns");
    const QString fullscreen = QStringLiteral("tilebloom.fullscreen");
    FileDefaultsStore running(path());
    running.setValues({{rows, 5.0}, {columns, 7.0}});
    int reports = 0;
    auto subscription = running.observeExternalChanges([&] { ++reports; });

    FileDefaultsStore other(path());  // another process, unseen by `running` (no watching)
    other.setValue(columns, 8.0);

    // `running` assigns rows and writes its other values only where nothing is stored.
    EXPECT_FALSE(running.write({{rows, 6.0}}, {{columns, 7.0}, {fullscreen, true}}).has_value());
    // has_value() false above means the write returned no error.
    FileDefaultsStore reread(path());
    EXPECT_EQ(reread.value(rows).toDouble(), 6.0);
    EXPECT_EQ(reread.value(columns).toDouble(), 8.0) << "another process's update was lost";
    EXPECT_EQ(reread.value(fullscreen).toBool(), true);
    EXPECT_EQ(running.value(columns).toDouble(), 8.0);
    EXPECT_EQ(reports, 1) << "what was found on disk is reported as an outside change";
}

// The keys the store does not set include a null, a date with microseconds and an offset, an
// unpadded Base64 value and a nested list. After a rewrite, each must parse back to the same JSON.
TEST_F(FileDefaultsStoreTest, KeysOfOtherComponentsAreWrittenBackExactlyAsRead) {
    const QByteArray others = R"({
        "other.null": null,
        "other.date": {"$date": "2026-12-13T09:23:20.123456+01:00"},
        "other.bytes": {"$data": "YWI"},
        "other.nested": {"list": [1, null, "x", 2.5]},
        "tilebloom.rows": 5
    })";
    writeAll(path(), others);
    FileDefaultsStore store(path());
    ASSERT_FALSE(store.isFileCorrupt());
    ASSERT_FALSE(store.setValue(QStringLiteral("tilebloom.rows"), 6.0).has_value());

    // The two files are compared as parsed JSON objects, so whitespace and key order do not
    // matter, only values.
    QJsonObject expected = QJsonDocument::fromJson(others).object();
    expected.insert(QStringLiteral("tilebloom.rows"), 6);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path())).object(), expected);
}

// A file of more than 40 bytes is written first. The rewrite then runs in a child process limited
// to 40 bytes of file size, so it fails part-way.
TEST_F(FileDefaultsStoreTest, AFailedWriteLeavesTheFileByteForByte) {
    FileDefaultsStore first(path());
    ASSERT_FALSE(first.setValues(
        {{QStringLiteral("tilebloom.rows"), 7.0}, {QStringLiteral("other.key"), QStringLiteral("kept")}}));
    const QByteArray before = readAll(path());
    ASSERT_GT(before.size(), 40);

    // The helper gives no value when the child did not finish. Otherwise it gives the string the
    // lambda returned.
    const std::optional<QString> error = inChildWithFileSizeLimit(40, [&] {
        // The second argument receives warnings; here they are dropped so the child prints
        // nothing.
        FileDefaultsStore store(path(), [](const QString&) {});
        const auto failed = store.setValue(QStringLiteral("tilebloom.rows"), 8.0);
        // "saved" is returned unless setValue reports an error and lastWriteError() is also set
        // after the failure.
        return failed && store.lastWriteError() ? failed->message : QStringLiteral("saved");
    });
    ASSERT_TRUE(error.has_value()) << "the child did not finish";
    EXPECT_TRUE(error->startsWith(QStringLiteral("settings not saved: Cannot write "))) << qPrintable(*error);
    EXPECT_EQ(readAll(path()), before);
}

// Reading and writing through a link to a regular file reach the target, and the link itself stays
// a link.
TEST_F(FileDefaultsStoreTest, ALinkedSettingsFileStaysALinkAndADanglingOneIsAnError) {
    QDir().mkpath(folder.path() + QStringLiteral("/Tilebloom"));
    QDir().mkpath(folder.path() + QStringLiteral("/dotfiles"));
    const QString target = folder.path() + QStringLiteral("/dotfiles/tilebloom.json");
    writeAll(target, R"({"tilebloom.rows": 7})");
    ASSERT_TRUE(QFile::link(target, path()));
    FileDefaultsStore store(path());
    EXPECT_EQ(store.value(QStringLiteral("tilebloom.rows")).toDouble(), 7.0);
    ASSERT_FALSE(store.setValue(QStringLiteral("tilebloom.rows"), 8.0).has_value());
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(FileDefaultsStore(target).value(QStringLiteral("tilebloom.rows")).toDouble(), 8.0);

    ASSERT_TRUE(QFile::remove(target));
    QStringList warnings;
    // Warnings are collected so the test can check that the dangling-link error is also sent as
    // exactly one warning with the same text.
    FileDefaultsStore dangling(path(), [&](const QString& warning) { warnings << warning; });
    const auto error = dangling.setValue(QStringLiteral("tilebloom.rows"), 6.0);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->message.contains(QStringLiteral("is a symbolic link to"))) << qPrintable(error->message);
    EXPECT_EQ(warnings, QStringList{error->message});
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    // Neither a regular file nor the missing target is created in place of the dangling link.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A FIFO and an oversized file are both read as "no values, corrupt", with one warning. The first
// write moves the entry aside as ".corrupt" and writes a regular file without warning again.
TEST_F(FileDefaultsStoreTest, SomethingThatIsNotASmallRegularFileGivesTheDefaultsAndIsKeptAside) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "it is not a regular file"},
        {"huge",
         [](const QString& p) {
             writeAll(p, "{}");
             // truncate makes a sparse file of 64 × 1024 × 1024 + 1 = 67108865 bytes, one byte
             // over the limit the message calls 64 MB, without using that much disk.
             ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 64LL * 1024 * 1024 + 1), 0);
         },
         "it is larger than 64 MB"},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so the ".corrupt" copy of one case cannot affect the
        // next.
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/defaults.json");
        c.make(file);
        QStringList warnings;
        FileDefaultsStore store(file, [&](const QString& warning) { warnings << warning; });
        EXPECT_TRUE(store.keys().isEmpty()) << c.name;
        EXPECT_TRUE(store.isFileCorrupt()) << c.name;
        ASSERT_EQ(warnings.size(), 1) << c.name;
        EXPECT_EQ(warnings[0], QStringLiteral("settings file %1 cannot be read (%2); using the defaults")
                                   .arg(file, QString::fromLatin1(c.reason)));

        EXPECT_FALSE(store.setValue(QStringLiteral("tilebloom.rows"), 6.0).has_value()) << c.name;
        EXPECT_TRUE(QFileInfo(file).isFile()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".corrupt"))) << c.name;
        EXPECT_EQ(warnings.size(), 1) << c.name;
    }
}

}  // namespace
}  // namespace tb
