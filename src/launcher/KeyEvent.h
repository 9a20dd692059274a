#pragma once

#include <QString>

namespace tb {

// A key press as the views hand it over.
struct KeyEvent {
    enum class Key { returnKey, enter, escape, left, right, up, down, character };
    enum Modifier : unsigned { none = 0, shift = 1, control = 2, option = 4, command = 8 };

    Key key = Key::character;
    QString text;  // the characters typed, for Key::character
    unsigned modifiers = none;
    bool isRepeat = false;

    [[nodiscard]] bool isArrow() const {
        return key == Key::left || key == Key::right || key == Key::up || key == Key::down;
    }
    [[nodiscard]] bool isReturn() const { return key == Key::returnKey || key == Key::enter; }
    // Control, Option or Command held (Shift does not count).
    [[nodiscard]] bool hasCommandModifiers() const { return (modifiers & (control | option | command)) != 0; }
};

}  // namespace tb
