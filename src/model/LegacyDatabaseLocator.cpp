/*
 * Finds the retired launcher's database by running a settable program that prints a per-user
 * folder, then probing sub-folders of that folder under a settable root; it also picks a bundled
 * default layout database by the user's first language. locate() reports only a failure to start
 * the program as an error, and every other miss is an empty optional.
 */
#include "model/LegacyDatabaseLocator.h"

#include "base/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStringDecoder>

namespace tb {

LegacyDatabaseLocator::LegacyDatabaseLocator(QString program, QString privateRoot)
    : program_(std::move(program)), privateRoot_(std::move(privateRoot)) {}

Result<std::optional<QString>> LegacyDatabaseLocator::locate() const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, {QStringLiteral("DARWIN_USER_DIR")});
    if (!process.waitForStarted())
        return Error{process.errorString()};
    // The output is a single short line; wait for all of it.
    process.waitForFinished(-1);
    // An error exit or a crash means there is nothing to find, not a failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::optional<QString>();

    QStringDecoder decoder(QStringDecoder::Utf8);
    QString output = decoder.decode(process.readAll());
    // Undecodable output is dropped, so the search then looks directly in the private root.
    if (decoder.hasError())
        output.clear();
    const QString folder = privateRoot_ + output.trimmed();

    QDir dir(folder);
    const QStringList candidates = dir.entryList({QStringLiteral("com.apple.dock.*")},
                                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // The candidates come sorted by name, so the first folder that holds a regular file db/db
    // wins.
    for (const QString& name : candidates) {
        const QString database = dir.filePath(name + QStringLiteral("/db/db"));
        if (QFileInfo(database).isFile())
            return std::optional<QString>(database);
    }
    return std::optional<QString>();
}

std::optional<QString> defaultDatabasePath(const QString& resourceDirectory, const QStringList& preferredLanguages) {
    QString language = QStringLiteral("en");
    if (!preferredLanguages.isEmpty())
        language = preferredLanguages.first().section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    const QString name = language == QLatin1String("zh") ? QStringLiteral("db") : QStringLiteral("db-en");
    const QString path = QDir(resourceDirectory).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> defaultDatabasePath() {
    return defaultDatabasePath(resourceDirectory(), QLocale().uiLanguages());
}

}  // namespace tb
