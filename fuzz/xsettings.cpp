// Fuzzes the XSETTINGS property reader: any bytes give settings or a one-line reason, never a
// crash or a read past the end.
#include "platform/XSettings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed =
        tb::xsettings::parse(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed && (parsed.error().message.isEmpty() || parsed.error().message.contains(QLatin1Char('\n')))) {
        std::abort();
    }
    return 0;
}
