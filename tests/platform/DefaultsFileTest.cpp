#include "platform/DefaultsFileCodec.h"
#include "platform/FileDefaultsStore.h"
#include "platform/InMemoryDefaultsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tb {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(DefaultsFileCodecTest, EveryKindOfValueReadsBackAsWritten) {
    const QDateTime date(QDate(2026, 12, 13), QTime(8, 23, 20, 123), QTimeZone::utc());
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
    const auto decoded = defaults_file::decode(defaults_file::encode(values));
    ASSERT_TRUE(decoded) << qPrintable(decoded.error().message);
    EXPECT_EQ(decoded.value(), values);
    EXPECT_TRUE(defaults_file::encode(values).contains("\"$date\": \"2026-12-13T08:23:20.123Z\""));
}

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

class FileDefaultsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path() const { return folder.path() + QStringLiteral("/Tilebloom/defaults.json"); }
};

TEST_F(FileDefaultsStoreTest, AMissingFileGivesNoValuesAndIsNotCreatedByReading) {
    FileDefaultsStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_FALSE(store.isFileCorrupt());
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(FileDefaultsStoreTest, WritesKeepKeysOfOtherComponents) {
    writeAll(path(), R"({"shortcut.toggleLauncher": {"keyCode": 49, "modifiers": 256}, "tilebloom.rows": 5})");
    FileDefaultsStore store(path());
    store.setValues({{QStringLiteral("tilebloom.rows"), 6.0}, {QStringLiteral("tilebloom.columns"), 8.0}});

    FileDefaultsStore reread(path());
    EXPECT_EQ(reread.value(QStringLiteral("tilebloom.rows")).toDouble(), 6.0);
    EXPECT_EQ(reread.value(QStringLiteral("tilebloom.columns")).toDouble(), 8.0);
    EXPECT_EQ(reread.value(QStringLiteral("shortcut.toggleLauncher")).toMap().value(QStringLiteral("keyCode")).toLongLong(),
              49);
    EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/Tilebloom")).entryList({QStringLiteral("*.corrupt*")}).isEmpty());
}

TEST_F(FileDefaultsStoreTest, ADamagedFileIsKeptAsideBeforeTheFirstWrite) {
    const QByteArray damaged = "{\"tilebloom.rows\": 7, oops";
    writeAll(path(), damaged);
    FileDefaultsStore store(path());
    EXPECT_TRUE(store.isFileCorrupt());
    EXPECT_FALSE(store.value(QStringLiteral("tilebloom.rows")).isValid());
    EXPECT_EQ(readAll(path()), damaged) << "reading alone never touches the damaged file";

    store.setValue(QStringLiteral("tilebloom.rows"), 6.0);
    EXPECT_EQ(readAll(path() + QStringLiteral(".corrupt")), damaged);
    EXPECT_EQ(FileDefaultsStore(path()).value(QStringLiteral("tilebloom.rows")).toDouble(), 6.0);

    // A second damaged file does not replace the first one kept aside.
    writeAll(path(), "not json either");
    FileDefaultsStore again(path());
    again.setValue(QStringLiteral("tilebloom.rows"), 7.0);
    EXPECT_EQ(readAll(path() + QStringLiteral(".corrupt")), damaged);
    const QStringList kept =
        QDir(folder.path() + QStringLiteral("/Tilebloom")).entryList({QStringLiteral("defaults.json.corrupt-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readAll(folder.path() + QStringLiteral("/Tilebloom/") + kept.first()), QByteArray("not json either"));
}

TEST_F(FileDefaultsStoreTest, ChangesByAnotherProcessAreTakenInAndReported) {
    FileDefaultsStore running(path());
    running.setValue(QStringLiteral("tilebloom.rows"), 5.0);
    running.startWatching();
    int reports = 0;
    auto subscription = running.observeExternalChanges([&] { ++reports; });

    FileDefaultsStore other(path());  // plays `tilebloomctl config set`
    other.setValue(QStringLiteral("tilebloom.rows"), 8.0);

    QElapsedTimer waited;
    waited.start();
    while (reports == 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(running.value(QStringLiteral("tilebloom.rows")).toDouble(), 8.0);

    // Our own writes are not reported back to us.
    running.setValue(QStringLiteral("tilebloom.rows"), 6.0);
    EXPECT_FALSE(running.reloadIfChanged());
    EXPECT_EQ(reports, 1);
}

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

}  // namespace
}  // namespace tb
