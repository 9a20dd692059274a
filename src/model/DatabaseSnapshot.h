#pragma once

#include "base/Result.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tb {

// A private copy of a SQLite database file together with its rollback journal and write-ahead
// log, in a folder of its own that is removed with the object. Opening the copy read-write lets
// SQLite do what a reader of someone else's file cannot: replay committed pages from the log and
// roll back a crashed writer's unfinished transaction. The original files are only read.
//
// The shared-memory index ("-shm") is not copied: it is a cache of the log that SQLite rebuilds
// when the copy is first opened, and a copy of it taken while a writer works could disagree with
// the copied log.
class DatabaseSnapshot {
public:
    // Copies `path` and its "-journal" and "-wal" files. When a writer changes any of them during
    // the copy, the copy is taken again, up to `attempts` times. Fails with one line naming `path`.
    // `afterCopy`, for tests, runs after each copy is taken and before it is checked.
    [[nodiscard]] static Result<std::unique_ptr<DatabaseSnapshot>> take(const QString& path, int attempts = 3,
                                                                        const std::function<void()>& afterCopy = {});

    // The copy of the main database file.
    [[nodiscard]] QString path() const { return folder_.filePath(QStringLiteral("db")); }

private:
    DatabaseSnapshot() = default;

    QTemporaryDir folder_;
};

}  // namespace tb
