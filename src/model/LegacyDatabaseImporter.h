#pragma once

#include "model/MigrationError.h"
#include "model/RudidiveItem.h"

#include <variant>

namespace tb {

// Turns a launcher database of the legacy format (tables "items", "apps" and "groups") into a
// root list. The database is opened read-only and immutable, read completely and closed again;
// it is never changed. Rows that cannot be reached from a root page are ignored.
class LegacyDatabaseImporter {
public:
    using Outcome = std::variant<RudidiveItem::List, MigrationError>;

    // `path` is a plain file path; characters that mean something in a URI are escaped.
    [[nodiscard]] static Outcome importDatabase(const QString& path);

    // Convenience for callers that only need the message.
    [[nodiscard]] static Result<RudidiveItem::List> importAsResult(const QString& path);

    // The SQLite URI used to open `path`.
    [[nodiscard]] static QByteArray uriForPath(const QString& path);
};

}  // namespace tb
