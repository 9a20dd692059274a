/*
 * Backs the shortcuts pane: a fixed list of three named shortcuts, lookups and changes made
 * through the recorder, and the translation of a Qt key press into a KeyCombination. record
 * refuses a combination that another row holds before it asks the recorder. Every outcome of
 * record or clear sets or empties problem_ and then notifies changed.
 */
#include "settings/ShortcutsPaneModel.h"

#include "base/Text.h"
#include "config/ConfigurationManager.h"
#include "platform/ShortcutRecorder.h"

#include <Qt>

namespace tb {

const std::vector<ShortcutsPaneModel::Row>& ShortcutsPaneModel::rows() {
    static const std::vector<Row> list{
        {ConfigurationManager::kToggleLauncherShortcut, "Show/Hide Tilebloom"},
        {ConfigurationManager::kNextPageShortcut, "Next Page"},
        {ConfigurationManager::kPreviousPageShortcut, "Previous Page"},
    };
    return list;
}

QString ShortcutsPaneModel::shownCombination(const QString& name) const {
    const auto combination = recorder_.combination(name);
    // With no combination recorded, the result is an empty string.
    return combination ? combination->toString() : QString();
}

bool ShortcutsPaneModel::record(const QString& name, const KeyCombination& combination) {
    // One combination, one action: a second binding would run both on each press.
    for (const Row& row : rows()) {
        // Only other rows are compared, so recording a row's own current combination again passes
        // this check.
        if (row.name != name && recorder_.combination(row.name) == combination) {
            problem_ = uiText("%1 is already used for “%2”").arg(combination.toString(), uiText(row.title));
            changed.notify();
            return false;
        }
    }
    // The recorder can still refuse the combination, and its message becomes the problem line.
    if (const auto error = recorder_.setCombination(name, combination)) {
        problem_ = error->message;
        changed.notify();
        return false;
    }
    problem_.clear();
    changed.notify();
    return true;
}

void ShortcutsPaneModel::clear(const QString& name) {
    // Clearing passes no combination, so only the recorder's own refusal can set a problem here.
    if (const auto error = recorder_.setCombination(name, std::nullopt)) {
        problem_ = error->message;
    } else {
        problem_.clear();
    }
    changed.notify();
}

namespace {

// Gives the name the combination parser reads, or an empty name for any key not listed. Letters
// and digits use the key code itself as the character, because Qt's codes for A–Z and 0–9 equal
// their ASCII codes.
QString keyName(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QString(QChar(key));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return QString(QChar(key));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        // Key_F5 is four past Key_F1, so it is named "F5".
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    switch (key) {
        case Qt::Key_Space: return QStringLiteral("space");
        case Qt::Key_Left: return QStringLiteral("Left");
        case Qt::Key_Right: return QStringLiteral("Right");
        case Qt::Key_Up: return QStringLiteral("Up");
        case Qt::Key_Down: return QStringLiteral("Down");
        // These names follow the shortcut registry's key names, not the labels on the keys.
        case Qt::Key_PageUp: return QStringLiteral("Prior");
        case Qt::Key_PageDown: return QStringLiteral("Next");
        case Qt::Key_Home: return QStringLiteral("Home");
        case Qt::Key_End: return QStringLiteral("End");
        case Qt::Key_Return: return QStringLiteral("Return");
        case Qt::Key_Enter: return QStringLiteral("KP_Enter");
        case Qt::Key_Tab: return QStringLiteral("Tab");
        case Qt::Key_Backspace: return QStringLiteral("BackSpace");
        case Qt::Key_Delete: return QStringLiteral("Delete");
        case Qt::Key_Insert: return QStringLiteral("Insert");
        case Qt::Key_Comma: return QStringLiteral("comma");
        case Qt::Key_Period: return QStringLiteral("period");
        case Qt::Key_Slash: return QStringLiteral("slash");
        case Qt::Key_Semicolon: return QStringLiteral("semicolon");
        case Qt::Key_Minus: return QStringLiteral("minus");
        case Qt::Key_Equal: return QStringLiteral("equal");
        default: return {};
    }
}

}  // namespace

RecordedKey keyCombinationForPress(int qtKey, int qtModifiers) {
    const QString key = keyName(qtKey);
    if (key.isEmpty()) {
        // A modifier pressed alone, or any key without a name, gives an empty RecordedKey: no
        // combination and no problem.
        return {};
    }
    // Modifiers are always written in the order Shift, Ctrl, Alt, Super, followed by the key. For
    // example, pressing Ctrl+Shift+A gives "Shift+Ctrl+A".
    QStringList parts;
    if (qtModifiers & Qt::ShiftModifier) {
        parts << QStringLiteral("Shift");
    }
    if (qtModifiers & Qt::ControlModifier) {
        parts << QStringLiteral("Ctrl");
    }
    if (qtModifiers & Qt::AltModifier) {
        parts << QStringLiteral("Alt");
    }
    if (qtModifiers & Qt::MetaModifier) {
        parts << QStringLiteral("Super");
    }
    parts << key;
    auto parsed = KeyCombination::parse(parts.join(QLatin1Char('+')));
    if (!parsed) {
        // The parser decides which combinations a shortcut may use. Its refusal becomes the
        // problem, with no combination.
        return {std::nullopt, parsed.error().message};
    }
    return {parsed.value(), {}};
}

}  // namespace tb
