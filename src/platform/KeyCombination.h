#pragma once

#include "base/Result.h"

#include <QString>

namespace tb {

// A recorded global shortcut: modifier keys plus one key named as the X keysym names it
// ("space", "T", "F5", "Left"). Stored as text such as "Ctrl+Alt+space".
struct KeyCombination {
    enum Modifier : int { shift = 1, control = 2, alt = 4, super = 8 };

    int modifiers = 0;
    QString key;

    // Reads "Mod+Mod+Key" (modifiers Shift, Ctrl, Alt, Super in any case and order; the key
    // last). Ctrl, Alt or Super is required unless the key is a function key, so a plain
    // typing key is never taken from every program.
    [[nodiscard]] static Result<KeyCombination> parse(const QString& text);
    // The canonical text: modifiers in the order Shift, Ctrl, Alt, Super, then the key.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

// The defaults key under which the shortcut with this name is recorded.
[[nodiscard]] QString shortcutDefaultsKey(const QString& name);

}  // namespace tb
