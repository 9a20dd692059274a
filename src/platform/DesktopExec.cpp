/*
 * Turns an Exec value into an argument list in two passes: splitWords cuts the value into words,
 * honouring double quotes, and expand then resolves field codes in the unquoted words. Quoted
 * words pass through untouched, and the first resulting argument must be a non-empty program.
 */
#include "platform/DesktopExec.h"

namespace tb::DesktopExec {

namespace {

// Only spaces and tabs separate words; a newline is part of a word.
bool isSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// One argument as written, and whether it was quoted.
struct Word {
    QString text;
    bool quoted = false;
};

// For example, `prog "a b" c` gives prog, then "a b" marked as quoted, then c.
Result<std::vector<Word>> splitWords(const QString& exec) {
    std::vector<Word> words;
    qsizetype i = 0;
    const qsizetype n = exec.size();
    while (i < n) {
        while (i < n && isSeparator(exec[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        Word word;
        if (exec[i] == QLatin1Char('"')) {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = exec[i];
                if (c == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                // Inside quotes, a backslash escapes only " ` $ and itself; any other backslash is
                // kept, so \n stays as two characters.
                if (c == QLatin1Char('\\') && i + 1 < n &&
                    QStringView(u"\"`$\\").contains(exec[i + 1])) {
                    word.text += exec[i + 1];
                    i += 2;
                    continue;
                }
                word.text += c;
                ++i;
            }
            if (!closed) {
                return Error{QStringLiteral("the Exec line has an unterminated quote")};
            }
            // `"a"b` is refused.
            if (i < n && !isSeparator(exec[i])) {
                return Error{QStringLiteral("the Exec line has text right after a closing quote")};
            }
        } else {
            // An unquoted word containing a quote anywhere, such as a"b", is refused.
            while (i < n && !isSeparator(exec[i])) {
                if (exec[i] == QLatin1Char('"')) {
                    return Error{QStringLiteral("the Exec line has a quote inside an argument")};
                }
                word.text += exec[i];
                ++i;
            }
        }
        // `""` yields an empty quoted word, which becomes an empty argument.
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

Result<QStringList> expand(const QString& exec, const Context& context) {
    auto words = splitWords(exec);
    if (!words) {
        return words.error();
    }
    QStringList arguments;
    for (const Word& word : words.value()) {
        if (word.quoted) {
            arguments.append(word.text);  // quoted text is taken as it is, field codes included
            continue;
        }
        QString expanded;
        // For example, "%U" alone expands to nothing and is dropped, while "--file=%f" keeps
        // "--file=".
        bool hasContent = false;  // false while the word holds only codes that expand to nothing
        for (qsizetype i = 0; i < word.text.size(); ++i) {
            const QChar c = word.text[i];
            if (c != QLatin1Char('%')) {
                expanded += c;
                hasContent = true;
                continue;
            }
            // A trailing lone % is an error, not a literal.
            if (i + 1 >= word.text.size()) {
                return Error{QStringLiteral("the Exec line has an argument ending in a lone %")};
            }
            // A character outside Latin-1 converts to 0 and falls through to the default error.
            const char code = word.text[++i].toLatin1();
            switch (code) {
            case 'f': case 'F': case 'u': case 'U':  // no files or URLs are passed on a plain start
            case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':  // deprecated
                break;
            case 'i':
                // With an empty icon, %i simply vanishes. Otherwise it must be the whole word:
                // "%i" with icon "foo" yields "--icon" and then "foo", while "x%i" fails.
                if (!context.icon.isEmpty()) {
                    if (!expanded.isEmpty() || i + 1 < word.text.size()) {
                        return Error{QStringLiteral("the Exec line uses %i inside an argument")};
                    }
                    arguments.append(QStringLiteral("--icon"));
                    expanded = context.icon;
                    hasContent = true;
                }
                break;
            case 'c':
                expanded += context.name;
                hasContent = true;
                break;
            case 'k':
                expanded += context.location;
                hasContent = true;
                break;
            case '%':
                // "%%" alone still forms the argument "%".
                expanded += QLatin1Char('%');
                hasContent = true;
                break;
            default:
                return Error{word.text[i].isPrint()
                                 ? QStringLiteral("the Exec line uses the unknown field code %%1").arg(word.text[i])
                                 : QStringLiteral("the Exec line has a %% followed by a control character")};
            }
        }
        if (hasContent) {
            arguments.append(expanded);
        }
    }
    // Fails when nothing remains, such as an Exec of only "%f", or when the first word is `""`.
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        return Error{QStringLiteral("the Exec line names no program")};
    }
    return arguments;
}

}  // namespace tb::DesktopExec
