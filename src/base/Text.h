#pragma once

#include <QCoreApplication>
#include <QString>

namespace tb {

// Every text a person reads goes through here: the English text is the key, so a translation
// catalogue can be installed later without touching the callers.
[[nodiscard]] inline QString uiText(const char* english) {
    return QCoreApplication::translate("Tilebloom", english);
}

}  // namespace tb
