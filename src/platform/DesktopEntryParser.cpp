/*
 * Parses desktop entry bytes line by line: each line is trimmed, group headers are tracked, and
 * key=value pairs are taken only from the single [Desktop Entry] group, while lines in other
 * groups are skipped unchecked. Name translations are ranked against the variants that localeKeys
 * derives from the locale. The best one is kept as a view into the input bytes and unescaped once,
 * after the loop. Values go through unescape, and list values go through splitList, which
 * unescapes each item. messagesLocale supplies the locale from the environment.
 */
#include "platform/DesktopEntryParser.h"

#include <array>

namespace tb::DesktopEntryParser {

namespace {

// The locale variants to try for "Name[…]", best first.
std::vector<QByteArray> localeKeys(const QString& locale) {
    QByteArray name = locale.toLatin1();
    // Empty, "C" and "POSIX" give no variants, so only the plain Name can match.
    if (name.isEmpty() || name == "C" || name == "POSIX")
        return {};
    QByteArray modifier;
    // The modifier is cut off first and the encoding after it, so "de_DE.UTF-8@euro" leaves name
    // "de_DE" and modifier "euro".
    if (const qsizetype at = name.indexOf('@'); at >= 0) {
        modifier = name.mid(at + 1);
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf('.'); dot >= 0)
        name.truncate(dot);
    QByteArray lang = name;
    QByteArray country;
    if (const qsizetype underscore = name.indexOf('_'); underscore >= 0) {
        lang = name.left(underscore);
        country = name.mid(underscore + 1);
    }
    // The index in this list is the rank, and lower is better: "de_DE.UTF-8@euro" gives
    // de_DE@euro, de_DE, de@euro, de, while "fr" gives only fr.
    std::vector<QByteArray> keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys.push_back(lang + '_' + country + '@' + modifier);
    if (!country.isEmpty())
        keys.push_back(lang + '_' + country);
    if (!modifier.isEmpty())
        keys.push_back(lang + '@' + modifier);
    keys.push_back(lang);
    return keys;
}

// Strips spaces and tabs on both ends and also a trailing '\r', so CRLF files parse; no other
// whitespace is removed.
QByteArrayView trimmed(QByteArrayView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.sliced(start, end - start);
}

}  // namespace

QString unescape(QByteArrayView value) {
    if (!value.contains('\\'))
        return QString::fromUtf8(value);
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash that is the last byte is kept as it is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // Unknown escapes keep their backslash, so "\;" stays "\;" here.
            default:
                out += '\\';
                out += next;
        }
    }
    return QString::fromUtf8(out);
}

// ";" is a separator unless a backslash precedes it, and "\;" becomes a literal ';' inside the
// item; all other escapes are left for unescape on each item.
QStringList splitList(QByteArrayView value) {
    QStringList items;
    QByteArray current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            current += ';';
            ++i;
        } else if (c == ';') {
            items.append(unescape(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // An empty segment between separators is kept as an empty item; only empty text after the last
    // ';' is dropped, so "a;b;" gives two items.
    if (!current.isEmpty())
        items.append(unescape(current));
    return items;
}

Result<DesktopEntry> parse(const QByteArray& bytes, const QString& locale) {
    // The size is checked before any parsing work.
    if (bytes.size() > maxSize)
        return Error{QStringLiteral("The desktop entry is larger than %1 bytes.").arg(maxSize)};
    const std::vector<QByteArray> keys = localeKeys(locale);
    // Rank of the best Name translation found so far: keys.size() is the plain "Name".
    std::size_t nameRank = keys.size() + 1;
    // Stays valid because `bytes` outlives the loop.
    QByteArrayView nameValue;

    DesktopEntry entry;
    bool inEntry = false;
    bool sawEntry = false;
    bool sawType = false;
    const QByteArrayView text(bytes);
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        // The last line may lack a newline.
        if (lineEnd < 0)
            lineEnd = text.size();
        const QByteArrayView line = trimmed(text.sliced(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        // A line counts as a comment only when '#' comes first after the leading blanks are
        // trimmed.
        if (line.isEmpty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (!line.endsWith(']'))
                return Error{QStringLiteral("A group header is not closed: %1").arg(QString::fromUtf8(line))};
            // The group name must match exactly and case-sensitively; any unclosed header fails,
            // even outside the entry group.
            const QByteArrayView group = line.sliced(1, line.size() - 2);
            inEntry = group == "Desktop Entry";
            if (inEntry && sawEntry)
                return Error{QStringLiteral("The group [Desktop Entry] appears twice.")};
            sawEntry = sawEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        // A line without '=' or one starting with '=' fails, and the message shows at most 80
        // bytes of the line.
        if (equals <= 0)
            return Error{QStringLiteral("A line is not a key=value pair: %1").arg(QString::fromUtf8(line.first(qMin<qsizetype>(80, line.size()))))};
        const QByteArrayView key = trimmed(line.first(equals));
        const QByteArrayView value = trimmed(line.sliced(equals + 1));

        if (key.startsWith("Name")) {
            if (key.size() == 4) {
                // The first plain Name wins, and only while no translation has matched.
                if (nameRank > keys.size()) {
                    nameRank = keys.size();
                    nameValue = value;
                }
            } else if (key[4] == '[' && key.endsWith(']')) {
                const QByteArrayView tag = key.sliced(5, key.size() - 6);
                // The loop stops before the current rank, so only a strictly better variant
                // replaces the value. With keys [de_DE, de], Name[de] takes rank 1, a later
                // Name[de_DE] takes rank 0, and a plain Name after either is ignored.
                for (std::size_t rank = 0; rank < keys.size() && rank < nameRank; ++rank) {
                    if (tag == keys[rank]) {
                        nameRank = rank;
                        nameValue = value;
                        break;
                    }
                }
            }
        } else if (key == "Type") {
            entry.type = unescape(value);
            sawType = true;
        } else if (key == "Exec") {
            entry.exec = unescape(value);
        } else if (key == "TryExec") {
            entry.tryExec = unescape(value);
        } else if (key == "Icon") {
            entry.icon = unescape(value);
        } else if (key == "NoDisplay") {
            // Only the exact text "true" counts, so "True" and "1" read as false.
            entry.noDisplay = value == "true";
        } else if (key == "Hidden") {
            entry.hidden = value == "true";
        } else if (key == "OnlyShowIn") {
            entry.onlyShowIn = splitList(value);
        } else if (key == "NotShowIn") {
            entry.notShowIn = splitList(value);
        } else if (key == "Categories") {
            entry.categories = splitList(value);
        } else if (key == "Path") {
            entry.workingDirectory = unescape(value);
        }
    }
    if (!sawEntry)
        return Error{QStringLiteral("The file has no [Desktop Entry] group.")};
    if (!sawType)
        return Error{QStringLiteral("The desktop entry has no Type.")};
    // With no Name at all, the name stays empty.
    if (nameRank <= keys.size())
        entry.name = unescape(nameValue);
    return entry;
}

QString messagesLocale() {
    // LC_ALL is tried first, and a variable set to an empty value counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

}  // namespace tb::DesktopEntryParser
