#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tb {

// The parts of a freedesktop desktop entry ("[Desktop Entry]" group) that discovery and
// launching use. Name is already localized.
struct DesktopEntry {
    QString type;
    QString name;
    QString exec;
    QString tryExec;
    QString icon;
    bool noDisplay = false;
    bool hidden = false;
    QStringList onlyShowIn;
    QStringList notShowIn;
    QStringList categories;
    QString workingDirectory;  // "Path": the folder to start the program in
};

// Reads desktop entry files: key=value lines in groups, comments and blank lines ignored,
// values unescaped, "Name[locale]" chosen by the freedesktop locale matching rules
// (lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the plain key).
namespace DesktopEntryParser {

// Larger files are refused: a real entry is a few kilobytes, even with every translation.
inline constexpr qsizetype maxSize = 1024 * 1024;

// `locale` is a POSIX locale name such as "de_DE.UTF-8@euro"; empty or "C" means no translation.
[[nodiscard]] Result<DesktopEntry> parse(const QByteArray& bytes, const QString& locale);

// The messages locale from LC_ALL, LC_MESSAGES or LANG, the first that is set.
[[nodiscard]] QString messagesLocale();

// The value with the escapes \s \n \t \r \\ resolved.
[[nodiscard]] QString unescape(QByteArrayView value);

// A list value split at unescaped ";" (a trailing ";" ends the list).
[[nodiscard]] QStringList splitList(QByteArrayView value);

}  // namespace DesktopEntryParser
}  // namespace tb
