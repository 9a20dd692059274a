// Fuzzes the Info.plist reading (XML and binary property lists through libplist): any bytes
// give the string values or a one-line error, never a crash.
#include "model/InfoPlist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto strings = tb::InfoPlist::readStrings(
        bytes,
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")});
    if (!strings && (strings.error().message.isEmpty() || strings.error().message.contains(QLatin1Char('\n')))) {
        std::abort();
    }
    return 0;
}
