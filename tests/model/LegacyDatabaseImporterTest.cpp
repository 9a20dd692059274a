/*
 * Tests LegacyDatabaseImporter::importDatabase, which reads a legacy launcher SQLite database into
 * a list of root pages or a MigrationError. Databases are built with LegacyDatabaseFixture from
 * schema() plus inserted rows, and results are compared as LayoutDump text. The tests cover which
 * rows become pages, folders and apps and in what order, and how NULL or missing values are
 * filled. They also cover error kinds and messages, URI escaping of file names, a nesting limit
 * and the shipped default databases. Finally they check reading, without any change, a database
 * whose writer is live or has crashed.
 */
#include "LegacyDatabaseFixture.h"
#include "model/LayoutDump.h"
#include "model/LegacyDatabaseImporter.h"

#include <gtest/gtest.h>

#include <map>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace tb;

namespace {

// Gives the item list of a successful outcome; on an error it records a failure and returns a
// shared empty list, so the caller's comparisons still run.
const RudidiveItem::List& items(const LegacyDatabaseImporter::Outcome& outcome) {
    static const RudidiveItem::List none;
    if (const auto* error = std::get_if<MigrationError>(&outcome)) {
        ADD_FAILURE() << error->message.toStdString();
        return none;
    }
    return std::get<RudidiveItem::List>(outcome);
}

// The reverse of items: gives the error, or records a failure and returns a default MigrationError
// when the import succeeded.
MigrationError failure(const LegacyDatabaseImporter::Outcome& outcome) {
    if (const auto* error = std::get_if<MigrationError>(&outcome))
        return *error;
    ADD_FAILURE() << "expected the import to fail";
    return {};
}

std::string dump(const LegacyDatabaseImporter::Outcome& outcome) {
    return LayoutDump::dump(items(outcome)).toStdString();
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
    sqlite3_free(message);
}

// Name and content of every file in `folder`, to show that reading changed nothing.
std::map<QString, QByteArray> filesIn(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + '/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // A SHA-256 hash stands for each file's bytes; equal maps before and after mean no file
        // was created, removed or changed.
        files[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

// A ROOTPAGE row with parent 0, a type 3 row under it and a type 4 row with its apps row; the
// expected dump shows these as one page holding one app.
const char* const kOnePage =
    "INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0), (2, 'page', 0, 3, 1, 0), (3, 'app', 0, 4, 2, 0);"
    "INSERT INTO apps VALUES (3, 'App', 'org.example.app', NULL, NULL, NULL, NULL);";
const char* const kOnePageDump = "Page page title=nil\n  App app bundle=org.example.app\n";

}  // namespace

TEST(LegacyDatabaseImporter, TheRootPageMarkerSelectsThePages) {
    LegacyDatabaseFixture fixture;
    const QString path = fixture.create("db", QByteArray(LegacyDatabaseFixture::schema()) + R"(
        INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);
        INSERT INTO items VALUES (2, 'HOLDINGPAGE', 0, 1, 0, 1);   -- another root: ignored
        INSERT INTO items VALUES (10, 'p-b', 0, 3, 1, 2);
        INSERT INTO items VALUES (11, 'p-a', 0, 3, 1, 1);
        INSERT INTO items VALUES (12, '', 0, 3, 1, 3);             -- empty uuid
        INSERT INTO items VALUES (20, 'files', 0, 4, 11, 0);
        INSERT INTO items VALUES (21, 'folder', 0, 2, 11, 1);
        INSERT INTO items VALUES (22, NULL, 0, 5, 11, 2);          -- placeholder with an app row
        INSERT INTO items VALUES (23, 'no-app-row', 0, 4, 11, 3);
        INSERT INTO items VALUES (24, 'zero', 0, 0, 11, 4);
        INSERT INTO items VALUES (25, 'seven', 0, 7, 11, 5);
        INSERT INTO items VALUES (30, 'fpage', 0, 3, 21, 0);
        INSERT INTO items VALUES (31, 'in-folder', 0, 4, 30, 0);
        INSERT INTO items VALUES (40, 'same-1', 0, 4, 10, 5);      -- equal ordering: database order
        INSERT INTO items VALUES (41, 'same-2', 0, 4, 10, 5);
        INSERT INTO items VALUES (50, 'held', 0, 4, 2, 0);
        INSERT INTO items VALUES (60, 'orphan', 0, 4, 999, 0);
        INSERT INTO apps VALUES (20, 'Files', 'org.gnome.Nautilus', NULL, NULL, 0, X'0102');
        INSERT INTO apps VALUES (22, NULL, 'placeholder.app', NULL, NULL, NULL, NULL);
        INSERT INTO apps VALUES (31, 'Firefox', 'firefox-esr', NULL, NULL, 978307200.5, X'');
        INSERT INTO apps VALUES (40, 'One', 'one', NULL, NULL, 1, NULL);
        INSERT INTO apps VALUES (41, 'Two', 'two', NULL, NULL, 1, NULL);
        INSERT INTO apps VALUES (50, 'Held', 'held', NULL, NULL, 1, NULL);
        INSERT INTO apps VALUES (60, 'Orphan', 'orphan', NULL, NULL, 1, NULL);
        INSERT INTO groups VALUES (21, NULL, 'Internet');
        INSERT INTO groups VALUES (11, NULL, NULL);
    )");
    const auto outcome = LegacyDatabaseImporter::importDatabase(path);
    // Only children of the ROOTPAGE row become pages, sorted by ordering: p-a 1, p-b 2, row 12 at
    // 3. The row under HOLDINGPAGE and the orphan under parent 999 are left out. An empty or NULL
    // uuid becomes row-<rowid>. The type 4 row without an apps row and the type 0 and 7 rows are
    // dropped, while the type 5 row with an apps row is imported as an app. same-1 and same-2
    // share ordering 5 and keep database order.
    EXPECT_EQ(dump(outcome),
              "Page p-a title=nil\n"
              "  App files bundle=org.gnome.Nautilus\n"
              "  Folder folder title=Internet\n"
              "    FolderPage fpage title=nil\n"
              "      App in-folder bundle=firefox-esr\n"
              "  App row-22 bundle=placeholder.app\n"
              "Page p-b title=nil\n"
              "  App same-1 bundle=one\n"
              "  App same-2 bundle=two\n"
              "Page row-12 title=nil\n");

    const RudidiveItem::List& pages = items(outcome);
    ASSERT_EQ(pages.size(), 3u);
    const RudidiveItem::AppInfo& files = pages[0].children()[0].content().appInfo();
    EXPECT_EQ(files.modificationDate, -978307200.0);  // 1970-01-01 in seconds from 2001
    EXPECT_EQ(files.bookmark, QByteArray("\x01\x02"));
    const RudidiveItem& placeholderApp = pages[0].children()[2];
    EXPECT_EQ(placeholderApp.title(), QString(""));                                  // NULL title: empty string
    EXPECT_EQ(placeholderApp.content().appInfo().modificationDate, -63114076800.0);  // NULL date: distant past
    EXPECT_TRUE(placeholderApp.content().appInfo().bookmark.isEmpty());
    const RudidiveItem& firefox = pages[0].children()[1].children()[0].children()[0];
    // The stored 978307200.5 gives 0.5 and the stored 0 gives -978307200, so modificationDate is
    // moddate minus 978307200.
    EXPECT_EQ(firefox.content().appInfo().modificationDate, 0.5);
}

TEST(LegacyDatabaseImporter, WithoutTheMarkerEveryRootPageIsKeptWithItsNestedPages) {
    LegacyDatabaseFixture fixture;
    const QString path = fixture.create("db", QByteArray(LegacyDatabaseFixture::schema()) + R"(
        INSERT INTO items VALUES (1, 'root-a', 0, 1, NULL, 1);
        INSERT INTO items VALUES (2, 'root-b', 0, 3, 0, 0);
        INSERT INTO items VALUES (3, 'root-folder', 0, 2, 0, 2);   -- a root of another type: ignored
        INSERT INTO items VALUES (4, 'nested', 0, 3, 1, 0);
        INSERT INTO items VALUES (5, 'app', 0, 4, 4, 0);
        INSERT INTO items VALUES (6, 'empty-folder', 0, 2, 2, 0);
        INSERT INTO apps VALUES (5, 'App', 'app.id', NULL, NULL, 5, NULL);
        INSERT INTO groups VALUES (1, NULL, 'Named page');
    )");
    // With no ROOTPAGE row, the type 1 and type 3 rows whose parent is NULL or 0 become root pages
    // in ordering order: root-b at 0, root-a at 1. A page nested in a page stays nested, a groups
    // row titles a page, and an empty folder is kept.
    EXPECT_EQ(dump(LegacyDatabaseImporter::importDatabase(path)),
              "Page root-b title=nil\n"
              "  Folder empty-folder title=nil\n"
              "Page root-a title=Named page\n"
              "  Page nested title=nil\n"
              "    App app bundle=app.id\n");
}

TEST(LegacyDatabaseImporter, FailuresCarryTheDatabaseMessage) {
    LegacyDatabaseFixture fixture;
    const QString noApps = fixture.create("no-apps",
                                          "CREATE TABLE items (uuid, flags, type, parent_id, ordering);"
                                          "CREATE TABLE groups (item_id, category_id, title);");
    const QString noGroups = fixture.create("no-groups",
                                            "CREATE TABLE items (uuid, flags, type, parent_id, ordering);"
                                            "CREATE TABLE apps (item_id, title, bundleid, storeid,"
                                            " category_id, moddate, bookmark);");
    // The file opens but is rejected at the first query, which is why its expected kind is
    // queryFailed and the message names items.
    const QString notDatabase = QFileInfo(noApps).absolutePath() + "/text";
    {
        QFile file(notDatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct Case {
        QString path;
        MigrationError::Kind kind;
        QString message;
    };
    const QString folder = QFileInfo(noApps).absolutePath();
    // Open failures give the path and the reason. Query failures give the table name and then the
    // SQLite text, so a missing apps or groups table is named even when the other one exists.
    const Case cases[] = {
        {"/nonexistent/folder/db", MigrationError::Kind::openFailed,
         "/nonexistent/folder/db: unable to open database file"},
        {folder, MigrationError::Kind::openFailed, folder + ": it is a folder, not a database file"},
        {noApps, MigrationError::Kind::queryFailed, "apps: no such table: apps"},
        {noGroups, MigrationError::Kind::queryFailed, "groups: no such table: groups"},
        {notDatabase, MigrationError::Kind::queryFailed, "items: file is not a database"},
    };
    for (const Case& c : cases) {
        const MigrationError error = failure(LegacyDatabaseImporter::importDatabase(c.path));
        EXPECT_EQ(error.kind, c.kind) << c.path.toStdString();
        EXPECT_EQ(error.message, c.message) << c.path.toStdString();
    }
}

TEST(LegacyDatabaseImporter, FileNamesCannotAddUriParameters) {
    LegacyDatabaseFixture fixture;
    // The file name holds characters that a URI reads as query, fragment and escape; the import
    // must still find this exact file.
    const QString path =
        fixture.create("odd ?mode=rwc&x=1#frag%20name",
                       QByteArray(LegacyDatabaseFixture::schema()) + "INSERT INTO items VALUES (1,'p',0,1,0,0);");
    // Space, ?, # and % are percent-escaped so they stay in the path, and mode=rw is appended by
    // uriForPath itself.
    EXPECT_EQ(LegacyDatabaseImporter::uriForPath("/a b/c?d#e%f"), "file:///a%20b/c%3Fd%23e%25f?mode=rw");
    // A leading "//" is a path, not a host name.
    EXPECT_EQ(LegacyDatabaseImporter::uriForPath("//tmp/x"), "file:///tmp/x?mode=rw");
    EXPECT_EQ(dump(LegacyDatabaseImporter::importDatabase(path)), "Page p title=nil\n");
    // A doubled leading slash opens the same file.
    EXPECT_EQ(dump(LegacyDatabaseImporter::importDatabase("/" + path)), "Page p title=nil\n");
    // A name that only differs by what would follow "?" must not open another file.
    const MigrationError error =
        failure(LegacyDatabaseImporter::importDatabase(QFileInfo(path).absolutePath() + "/odd "));
    EXPECT_EQ(error.kind, MigrationError::Kind::openFailed);
}

TEST(LegacyDatabaseImporter, AVeryDeepChainFailsClearly) {
    LegacyDatabaseFixture fixture;
    const QString path = fixture.create("deep", QByteArray(LegacyDatabaseFixture::schema()) + R"(
        WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < 200000)
        INSERT INTO items SELECT n, 'page-' || n, 0, 3, n - 1, 0 FROM chain;
    )");
    // 200000 pages, each nested in the previous one, give a queryFailed error that mentions
    // nesting; 100 levels import as a single root page.
    const MigrationError error = failure(LegacyDatabaseImporter::importDatabase(path));
    EXPECT_EQ(error.kind, MigrationError::Kind::queryFailed);
    EXPECT_TRUE(error.message.contains("nested")) << error.message.toStdString();

    const QString shallow = fixture.create("shallow", QByteArray(LegacyDatabaseFixture::schema()) + R"(
        WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < 100)
        INSERT INTO items SELECT n, 'page-' || n, 0, 3, n - 1, 0 FROM chain;
    )");
    EXPECT_EQ(items(LegacyDatabaseImporter::importDatabase(shallow)).size(), 1u);
}

TEST(LegacyDatabaseImporter, TheShippedDefaultDatabasesImport)
{
    for (const char* name : {"db", "db-en"}) {
        const auto outcome =
            LegacyDatabaseImporter::importDatabase(QStringLiteral(TILEBLOOM_TEST_BINARY_DIR "/share/tilebloom/") + name);
        const RudidiveItem::List& pages = items(outcome);
        ASSERT_EQ(pages.size(), 2u) << name;
        int folders = 0;
        for (const RudidiveItem& page : pages) {
            for (const RudidiveItem& item : page.children())
                folders += item.content().isFolder() ? 1 : 0;
        }
        EXPECT_EQ(folders, 2) << name;
        EXPECT_EQ(pages[0].children()[0].content().appInfo().bundleID, "org.gnome.Nautilus") << name;
    }
}

TEST(LegacyDatabaseImporter, ReadsCommittedDataThatIsStillInTheWriteAheadLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("db");
    // A writer that is still running: everything it wrote is in the log, none of it checkpointed.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    // WAL mode with automatic checkpoints off keeps every committed change in the -wal file while
    // the writer stays open, so the import must read through the log.
    exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    exec(writer, LegacyDatabaseFixture::schema());
    exec(writer, kOnePage);
    ASSERT_TRUE(QFileInfo(path + "-wal").size() > 0);
    const auto before = filesIn(dir.path());

    EXPECT_EQ(dump(LegacyDatabaseImporter::importDatabase(path)), kOnePageDump);
    EXPECT_EQ(filesIn(dir.path()), before);  // the original and its log are only read
    // The writer closes only after the comparison, so the log stays live during the import.
    sqlite3_close(writer);
}

TEST(LegacyDatabaseImporter, LeavesOutAnUnfinishedTransactionOfACrashedWriter) {
    LegacyDatabaseFixture fixture;
    const QString path = fixture.create("db", QByteArray(LegacyDatabaseFixture::schema()) + kOnePage);
    QTemporaryDir crashed;
    const QString copy = crashed.filePath("db");
    {
        // A transaction big enough to spill into the database file, caught on disk before it
        // commits: the database file holds its pages and the journal the pages to restore.
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
        // The uncommitted changes rename the app and add thousands of item rows; any of them
        // showing in the result would mean the transaction was seen.
        exec(writer,
             "PRAGMA cache_size=2; BEGIN;"
             "UPDATE apps SET title = 'Uncommitted', bundleid = 'uncommitted';"
             "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
             " INSERT INTO items SELECT i, 'extra-' || i, 0, 3, 1, i FROM n;");
        ASSERT_TRUE(QFile::exists(path + "-journal"));
        ASSERT_TRUE(QFile::copy(path, copy));
        ASSERT_TRUE(QFile::copy(path + "-journal", copy + "-journal"));
        // Rolling back restores only the source; the copies keep the mid-transaction state.
        exec(writer, "ROLLBACK;");
        sqlite3_close(writer);
    }
    const auto before = filesIn(crashed.path());
    // Getting the one-page dump means the importer sees the database as the journal restores it,
    // while writing nothing to the copy.
    EXPECT_EQ(dump(LegacyDatabaseImporter::importDatabase(copy)), kOnePageDump);
    EXPECT_EQ(filesIn(crashed.path()), before);  // the hot journal is left for its owner
}
