// Fuzzes the layout file decoder: any bytes give a layout or a one-line error, never a crash,
// and a layout that decodes encodes to text that decodes to the same layout. The one-pass reader
// takes only what the full reader takes, and reads it the same.
#include "model/LayoutFileCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto quick = tb::LayoutFileCodec::detail::decodeQuickly(bytes);
    if (quick) {
        const auto full = tb::LayoutFileCodec::detail::decodeThoroughly(bytes);
        if (!full || full.value() != *quick) {
            std::abort();
        }
    }
    const auto decoded = tb::LayoutFileCodec::decode(bytes);
    if (!decoded) {
        if (decoded.error().message.isEmpty() || decoded.error().message.contains(QLatin1Char('\n'))) {
            std::abort();
        }
        return 0;
    }
    const auto again = tb::LayoutFileCodec::decode(tb::LayoutFileCodec::encode(decoded.value()));
    if (!again || again.value() != decoded.value()) {
        std::abort();
    }
    return 0;
}
