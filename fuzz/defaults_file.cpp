// Fuzzes the settings file reader: any bytes give values or a one-line error, never a crash,
// and what decodes encodes (or is written back as read) to something that decodes to the same
// values.
#include "platform/DefaultsFileCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = tb::defaults_file::decode(bytes);
    if (!decoded) {
        if (decoded.error().message.isEmpty() || decoded.error().message.contains(QLatin1Char('\n'))) {
            std::abort();
        }
        return 0;
    }
    const auto again = tb::defaults_file::decode(tb::defaults_file::encode(decoded.value()));
    if (!again || again.value() != decoded.value()) {
        std::abort();
    }
    // Written back as read (what a writer does with the keys it leaves alone), it reads the same.
    const auto document = tb::defaults_file::decodeDocument(bytes);
    const auto rewritten = tb::defaults_file::decode(tb::defaults_file::encodeJson(document.value().json));
    if (!rewritten || rewritten.value() != decoded.value()) {
        std::abort();
    }
    return 0;
}
