// Fuzzes the desktop entry reader: any bytes give an entry or a one-line error, never a crash.
#include "platform/DesktopEntryParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* locale : {"C", "sr_YU.UTF-8@latin", "de"}) {
        const auto entry = tb::DesktopEntryParser::parse(bytes, QString::fromLatin1(locale));
        if (!entry && (entry.error().message.isEmpty() || entry.error().message.contains(QLatin1Char('\n')))) {
            std::abort();
        }
    }
    return 0;
}
