#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tb {

// Finds the retired system launcher's database: asks `getconf DARWIN_USER_DIR` for the per-user
// folder, then looks for "db/db" in the first "com.apple.dock.*" sub-folder (by name) of
// "/private" + that folder. On Linux getconf does not know the variable and exits with an
// error, so there is nothing to find. The program and the root are settable for tests.
class LegacyDatabaseLocator {
public:
    LegacyDatabaseLocator(QString program = QStringLiteral("/usr/bin/getconf"),
                          QString privateRoot = QStringLiteral("/private"));

    // Fails when the program cannot be started; nothing when it exits with an error or no
    // database exists.
    [[nodiscard]] Result<std::optional<QString>> locate() const;

private:
    QString program_;
    QString privateRoot_;
};

// The default layout database among the resources: "db" when the first preferred language is
// Chinese ("zh"), "db-en" otherwise; nothing when the file is missing.
[[nodiscard]] std::optional<QString> defaultDatabasePath(const QString& resourceDirectory,
                                                         const QStringList& preferredLanguages);
// The same for this program's resources and the user's languages.
[[nodiscard]] std::optional<QString> defaultDatabasePath();

}  // namespace tb
