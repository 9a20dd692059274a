/*
 * Parses shortcut text into a modifier bit set and a key name, and prints it back with the
 * modifiers in a fixed order and the key's case as written. A parsed combination therefore reads
 * back equal from its toString.
 */
#include "platform/KeyCombination.h"

#include <QStringList>

namespace tb {
namespace {

// Recorded text quoted in a message: short, and without line breaks or other control
// characters, so the message stays one line.
QString quoted(const QString& text, qsizetype length) {
    QString shown = text.left(length);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char('?');
        }
    }
    return shown;
}

// F1 to F35 may stand alone: no program types them as text.
bool isFunctionKey(const QString& key) {
    bool ok = false;
    const int number = key.mid(1).toInt(&ok);
    return key.startsWith(QLatin1Char('F')) && ok && number >= 1 && number <= 35;
}

}  // namespace

Result<KeyCombination> KeyCombination::parse(const QString& text) {
    // Every part but the last is a modifier: "ctrl + alt + space" gives modifiers 6 and key
    // "space", while "Ctrl++" ends in empty parts and fails on an empty modifier name.
    const QStringList parts = text.trimmed().split(QLatin1Char('+'));
    if (text.trimmed().isEmpty()) {
        return Error{QStringLiteral("empty shortcut")};
    }
    KeyCombination combination;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString name = parts[i].trimmed().toLower();
        int modifier = 0;
        if (name == QStringLiteral("shift")) {
            modifier = shift;
        } else if (name == QStringLiteral("ctrl") || name == QStringLiteral("control")) {
            modifier = control;
        } else if (name == QStringLiteral("alt")) {
            modifier = alt;
        } else if (name == QStringLiteral("super") || name == QStringLiteral("meta")) {
            modifier = super;
        } else {
            return Error{
                QStringLiteral("shortcut \"%1\": unknown modifier \"%2\"").arg(quoted(text, 40), quoted(parts[i], 20))};
        }
        // OR-ing makes a repeated modifier harmless: "Ctrl+Ctrl+T" equals "Ctrl+T".
        combination.modifiers |= modifier;
    }
    combination.key = parts.last().trimmed();
    // A key name is 1 to 32 ASCII letters, digits or underscores, kept in the case it was written.
    bool plainName = !combination.key.isEmpty() && combination.key.size() <= 32;
    for (QChar c : combination.key) {
        plainName = plainName && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    }
    if (!plainName) {
        return Error{QStringLiteral("shortcut \"%1\": \"%2\" is not a key name")
                         .arg(quoted(text, 40), quoted(combination.key, 20))};
    }
    // Shift alone does not count: "Shift+a" is rejected, "F5" alone is accepted, and "F36" alone
    // is rejected.
    if ((combination.modifiers & (control | alt | super)) == 0 && !isFunctionKey(combination.key)) {
        return Error{QStringLiteral("shortcut \"%1\" needs Ctrl, Alt or Super").arg(quoted(text, 40))};
    }
    return combination;
}

QString KeyCombination::toString() const {
    QStringList parts;
    // The order is fixed whatever the input: "alt+ctrl+T" prints as "Ctrl+Alt+T".
    if (modifiers & shift) {
        parts << QStringLiteral("Shift");
    }
    if (modifiers & control) {
        parts << QStringLiteral("Ctrl");
    }
    if (modifiers & alt) {
        parts << QStringLiteral("Alt");
    }
    if (modifiers & super) {
        parts << QStringLiteral("Super");
    }
    parts << key;
    return parts.join(QLatin1Char('+'));
}

QString shortcutDefaultsKey(const QString& name) {
    return QStringLiteral("shortcuts.") + name;
}

}  // namespace tb
