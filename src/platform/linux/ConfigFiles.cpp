/*
 * Reads small desktop configuration files through safe_file with a size cap, and scans INI text
 * for one key's value in a chosen group.
 */
#include "platform/linux/ConfigFiles.h"

#include "platform/SafeFile.h"

#include <QList>

namespace tb::config_files {

std::optional<QByteArray> read(const QString& path) {
    safe_file::ReadOutcome outcome = safe_file::read(path, kSizeLimit);
    if (!outcome) {
        return std::nullopt;
    }
    return std::move(outcome.bytes);
}

std::optional<QString> iniValue(const QByteArray& bytes, const std::function<bool(const QString& group)>& groupMatches,
                                const QString& key) {
    bool inGroup = false;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // Every header resets inGroup, so keys under a later group the predicate rejects are
            // skipped until another accepted header.
            inGroup = groupMatches(line);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines without "=" or starting with it; comparing the whole left part
        // means "Image[de]" never matches "Image".
        if (!inGroup || equals <= 0 || line.left(equals).trimmed() != key) {
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        // Quotes are stripped only when both ends carry the same one: "'a b'" gives a b, while "'a
        // b" stays as it is.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front())) {
            value = value.mid(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace tb::config_files
