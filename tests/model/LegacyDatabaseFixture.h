#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Builds small databases in the legacy launcher format for tests.
class LegacyDatabaseFixture {
public:
    // The tables of the legacy format, empty.
    static const char* schema();

    // Creates a database at a temporary path from `sql` and returns its path.
    QString create(const QString& name, const QByteArray& sql);

private:
    QTemporaryDir dir_;
};
