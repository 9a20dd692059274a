// Fuzzes the Exec line expansion: any text gives an argument vector whose program is named, or
// a one-line reason, never a crash.
#include "platform/DesktopExec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString exec = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto expanded = tb::DesktopExec::expand(exec, {QStringLiteral("Name"), QStringLiteral("icon"),
                                                         QStringLiteral("/usr/share/applications/a.desktop")});
    if (expanded) {
        if (expanded.value().isEmpty() || expanded.value().first().isEmpty()) {
            std::abort();
        }
    } else if (expanded.error().message.isEmpty() || expanded.error().message.contains(QLatin1Char('\n'))) {
        std::abort();
    }
    return 0;
}
