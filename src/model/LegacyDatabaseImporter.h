#pragma once

#include "model/MigrationError.h"
#include "model/RudidiveItem.h"

#include <variant>

namespace tb {

// Turns a launcher database of the legacy format (tables "items", "apps" and "groups") into a
// root list. The database is never changed: a private copy of it (with its journal or log, see
// DatabaseSnapshot) is opened, read completely and closed again, so what is read is the committed
// data. Rows that cannot be reached from a root page are ignored.
class LegacyDatabaseImporter {
public:
    using Outcome = std::variant<RudidiveItem::List, MigrationError>;

    // `path` is a plain file path. Failures to open it name it.
    [[nodiscard]] static Outcome importDatabase(const QString& path);

    // Convenience for callers that only need the message.
    [[nodiscard]] static Result<RudidiveItem::List> importAsResult(const QString& path);

    // The SQLite URI used to open the private copy at `path` (read-write, not created).
    [[nodiscard]] static QByteArray uriForPath(const QString& path);
};

}  // namespace tb
