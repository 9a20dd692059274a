// Fuzzes the reading of Info.plist files (XML and binary property lists through libplist) and of
// localized InfoPlist.strings files (property lists or the text form): any bytes give the
// string values or a one-line error, never a crash.
#include "model/InfoPlist.h"
#include "model/LocalizedStrings.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename R>
void checkError(const R& result) {
    if (!result && (result.error().message.isEmpty() || result.error().message.contains(QLatin1Char('\n')))) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList keys{QStringLiteral("CFBundleIdentifier"), QStringLiteral("CFBundleDisplayName"),
                           QStringLiteral("CFBundleName")};
    checkError(tb::InfoPlist::readStrings(bytes, keys));
    checkError(tb::LocalizedStrings::read(bytes, keys));
    return 0;
}
