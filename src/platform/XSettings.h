#pragma once

#include "base/Result.h"

#include <QByteArrayView>
#include <QString>

#include <map>
#include <variant>

namespace tb {

// The XSETTINGS manager's property (_XSETTINGS_SETTINGS on the owner of _XSETTINGS_S<screen>):
// a byte-order byte, the serial, the number of settings, then each setting as its type, name,
// last-change serial and value (a 32-bit integer, a string, or a colour). It comes from another
// program, so every length is checked against the bytes that are there.
namespace xsettings {

struct Color {
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;
    quint16 alpha = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

using Value = std::variant<qint32, QString, Color>;

struct Settings {
    quint32 serial = 0;
    std::map<QString, Value> values;
};

// The settings, or why the bytes are not a settings property (one line).
[[nodiscard]] Result<Settings> parse(QByteArrayView bytes);

}  // namespace xsettings
}  // namespace tb
