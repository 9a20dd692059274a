/*
 * Implements the fixture. schema gives the three empty tables of the legacy format. create opens a
 * new SQLite file in the fixture's temporary folder, runs the whole SQL script and returns the
 * path; failures become non-fatal test failures.
 */
#include "LegacyDatabaseFixture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

const char* LegacyDatabaseFixture::schema() {
    return "CREATE TABLE items (rowid INTEGER PRIMARY KEY ASC, uuid VARCHAR, flags INTEGER, type INTEGER,"
           " parent_id INTEGER, ordering INTEGER);"
           "CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, storeid VARCHAR,"
           " category_id INTEGER, moddate REAL, bookmark BLOB);"
           "CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);";
}

QString LegacyDatabaseFixture::create(const QString& name, const QByteArray& sql) {
    const QString path = dir_.filePath(name);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec runs every statement in sql; the error text it allocates is shown on failure
    // and then freed.
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    return path;
}
