/*
 * Turns starting the program at login on and off through an XDG autostart desktop entry in the
 * user's config folder. Turning it on writes a fresh user entry with an escaped Exec line and a
 * managed marker. Turning it off deletes that entry only when it carries the marker and no
 * system-wide entry exists; otherwise it writes or edits the user entry so that it says
 * Hidden=true, because a user entry of the same name overrides the system one. isEnabled reads the
 * user entry if there is one, else the first system entry found along XDG_CONFIG_DIRS. Failures
 * are written to stderr and not returned.
 */
#include "platform/XdgAutostartLoginItem.h"

#include "platform/DesktopEntryParser.h"
#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>

namespace tb {
namespace {

// Only setEnabled(true) writes this key, and turning autostart off deletes the file only when it
// is true.
const QString kManagedKey = QStringLiteral("X-Tilebloom-Managed");

void logFailure(const QString& message) {
    std::fprintf(stderr, "LoginItem: %s\n", message.toUtf8().constData());
}

// The key=value lines of the [Desktop Entry] group; later duplicates win.
QMap<QString, QString> readEntry(const QString& path, QStringList* lines = nullptr) {
    // A missing, unreadable or oversized file gives an empty map and no lines. When `lines` is
    // given it receives every line of the file, comments and other groups included, so the file
    // can be rewritten with them kept.
    QMap<QString, QString> values;
    const safe_file::ReadOutcome read = safe_file::read(path, DesktopEntryParser::maxSize);
    if (!read) {
        return values;
    }
    bool inMainGroup = false;
    for (const QByteArray& raw : read.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (lines != nullptr) {
            lines->append(line);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inMainGroup = trimmed == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // Keys and values are trimmed. Comment lines and lines whose '=' comes first are skipped.
        if (inMainGroup && equals > 0 && !trimmed.startsWith(QLatin1Char('#'))) {
            values.insert(trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed());
        }
    }
    // Splitting text that ends in a newline yields a final empty piece: "a\nb\n" gives a, b, "".
    // Dropping that piece keeps writeLines, which adds one newline back, from growing the file by
    // a blank line on each rewrite.
    if (lines != nullptr && !lines->isEmpty() && lines->last().isEmpty()) {
        lines->removeLast();
    }
    return values;
}

// The comparison ignores case, so "True" and "TRUE" also count.
bool isTrue(const QString& value) {
    return value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

bool writeLines(const QString& path, const QStringList& lines) {
    // The autostart folder may not exist yet, and writeAtomically needs it for its temporary file.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        logFailure(QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath()));
        return false;
    }
    if (const auto error =
            safe_file::writeAtomically(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())) {
        logFailure(error->message);
        return false;
    }
    return true;
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable, QStringList arguments)
    : executable_(std::move(executable)), arguments_(std::move(arguments)) {}

QString XdgAutostartLoginItem::userEntryPath() {
    return xdg::configHome() + QStringLiteral("/autostart/") + kEntryName;
}

QString XdgAutostartLoginItem::systemEntryPath() const {
    // An unset or empty XDG_CONFIG_DIRS falls back to /etc/xdg. Relative entries are skipped, the
    // first folder holding the entry wins, and an empty string means there is none.
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty()) {
        dirs = QStringLiteral("/etc/xdg");
    }
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir)) {
            continue;
        }
        const QString path = dir + QStringLiteral("/autostart/") + kEntryName;
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

QString XdgAutostartLoginItem::execLine(const QString& executable) {
    // An empty path, or one holding a line break, gives an empty result, and setEnabled treats
    // that as a failure.
    if (executable.contains(QLatin1Char('\n')) || executable.contains(QLatin1Char('\r')) || executable.isEmpty()) {
        return {};
    }
    // Exec quoting: reserved characters make the argument quoted, and inside the quotes the
    // characters " ` $ \ are escaped with a backslash. The value itself is then written with
    // the entry's own escaping, where a backslash is doubled.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`%=");
    bool needsQuotes = false;
    for (QChar c : executable) {
        needsQuotes = needsQuotes || reserved.contains(c);
    }
    QString argument = executable;
    if (needsQuotes) {
        QString quoted;
        for (QChar c : executable) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
                quoted += QLatin1Char('\\');
            }
            // '%' is reserved, so it always lands here and is doubled.
            quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // This second level of escaping only changes quoted output, because a backslash is reserved
    // and forces quotes. For example, /a$b becomes "/a\$b" and is stored as "/a\\$b".
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // The login argument is what wasLaunchedAtLogin looks for.
    return argument + QLatin1Char(' ') + kLoginArgument;
}

bool XdgAutostartLoginItem::isEnabled() const {
    QString path = userEntryPath();
    if (!QFileInfo::exists(path)) {
        path = systemEntryPath();
        if (path.isEmpty()) {
            return false;
        }
    }
    const auto values = readEntry(path);
    // A missing X-GNOME-Autostart-enabled counts as enabled; only the value "false", in any case,
    // disables.
    return !isTrue(values.value(QStringLiteral("Hidden"))) &&
           values.value(QStringLiteral("X-GNOME-Autostart-enabled"))
                   .compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
}

void XdgAutostartLoginItem::setEnabled(bool enabled) {
    const QString path = userEntryPath();
    if (enabled) {
        // Turning it on replaces any user entry as a whole, which also drops an earlier
        // Hidden=true and any other lines.
        const QString exec = execLine(executable_);
        if (exec.isEmpty()) {
            logFailure(QStringLiteral("the program's path cannot be written into an autostart entry"));
            return;
        }
        (void)writeLines(path,
                         {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                          QStringLiteral("Name=Tilebloom"), QStringLiteral("Exec=") + exec,
                          QStringLiteral("X-GNOME-Autostart-enabled=true"), kManagedKey + QStringLiteral("=true")});
        return;
    }
    QStringList lines;
    const bool userEntryExists = QFileInfo::exists(path);
    const auto values = userEntryExists ? readEntry(path, &lines) : QMap<QString, QString>();
    const bool ours = userEntryExists && isTrue(values.value(kManagedKey));
    // When a system entry exists, deleting the user entry would expose it again, so that case
    // falls through to hiding.
    if (ours && systemEntryPath().isEmpty()) {
        if (!QFile::remove(path)) {
            logFailure(QStringLiteral("cannot remove %1").arg(path));
        }
        return;
    }
    if (!userEntryExists) {
        // Only a system entry: hide it for this user.
        if (!systemEntryPath().isEmpty()) {
            (void)writeLines(path, {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                                    QStringLiteral("Name=Tilebloom"), QStringLiteral("Hidden=true")});
        }
        return;
    }
    // Keep the entry as it is and mark it hidden in its main group.
    QStringList updated;
    bool inMainGroup = false;
    bool wroteHidden = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // When the main group ends at another header, Hidden=true goes at its end.
            if (inMainGroup && !wroteHidden) {
                updated << QStringLiteral("Hidden=true");
                wroteHidden = true;
            }
            inMainGroup = trimmed == QStringLiteral("[Desktop Entry]");
        } else if (inMainGroup && trimmed.section(QLatin1Char('='), 0, 0).trimmed() == QStringLiteral("Hidden")) {
            if (!wroteHidden) {
                updated << QStringLiteral("Hidden=true");
                wroteHidden = true;
            }
            continue;
        }
        updated << line;
    }
    if (!wroteHidden) {
        // Reaching here without having written Hidden means the file had no main group, so one is
        // added.
        if (!inMainGroup) {
            updated << QStringLiteral("[Desktop Entry]");
        }
        updated << QStringLiteral("Hidden=true");
    }
    (void)writeLines(path, updated);
}

bool XdgAutostartLoginItem::wasLaunchedAtLogin() const {
    // This is true when the launcher passed the login argument that execLine puts into the Exec
    // line.
    return arguments_.contains(kLoginArgument);
}

}  // namespace tb
