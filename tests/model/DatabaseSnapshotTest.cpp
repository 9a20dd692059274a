/*
 * Checks that DatabaseSnapshot::take copies a SQLite database again when another connection writes
 * to it during a copy, and gives up with a fixed message after the allowed number of tries. A
 * writer connection inserts rows from inside the callback that take runs once per copy, so each
 * write lands at a known moment. rowCount opens the finished copy on its own connection to see
 * which rows it holds.
 */
#include "LegacyDatabaseFixture.h"
#include "model/DatabaseSnapshot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

using namespace tb;

namespace {

// Counts rows through a fresh connection, so the result reflects only what the copied file holds.
int rowCount(const QString& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM items;", -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const int count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

}  // namespace

TEST(DatabaseSnapshot, CopiesAgainWhenAWriterChangesTheFilesMeanwhile) {
    LegacyDatabaseFixture fixture;
    const QString path = fixture.create("db", LegacyDatabaseFixture::schema());
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    // In WAL mode with automatic checkpoints off, every insert stays in the write-ahead file
    // instead of reaching the main database file.
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    int rows = 0;
    auto writeOneRow = [&] {
        const QByteArray sql = QByteArray("INSERT INTO items VALUES (") + QByteArray::number(++rows) + ",'x',0,3,0,0);";
        ASSERT_EQ(sqlite3_exec(writer, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    };

    // A write during the first copy: the second copy holds it.
    int copies = 0;
    auto snapshot = DatabaseSnapshot::take(path, 3, [&] {
        if (++copies == 1)
            writeOneRow();
    });
    ASSERT_TRUE(snapshot) << snapshot.error().message.toStdString();
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(rowCount(snapshot.value()->path()), 1);

    // A writer that never stops: a bounded number of tries, then a clear failure.
    copies = 0;
    const auto busy = DatabaseSnapshot::take(path, 3, [&] {
        ++copies;
        writeOneRow();
    });
    ASSERT_FALSE(busy);
    // With 3 tries and a write during every copy, each try sees a change, so take fails after
    // exactly 3 callbacks.
    EXPECT_EQ(busy.error().message, path + ": the database kept changing while it was copied (tried 3 times)");
    EXPECT_EQ(copies, 3);
    sqlite3_close(writer);
}
