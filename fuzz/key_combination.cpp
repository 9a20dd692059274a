// Fuzzes the reader of recorded shortcuts (text from the settings store): any text gives a
// combination or a one-line error, and a combination survives being written and read again.
#include "platform/KeyCombination.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto combination = tb::KeyCombination::parse(text);
    if (!combination) {
        const QString& message = combination.error().message;
        if (message.isEmpty() || message.contains(QLatin1Char('\n')) || message.contains(QLatin1Char('\r'))) {
            std::abort();
        }
        return 0;
    }
    const auto again = tb::KeyCombination::parse(combination.value().toString());
    if (!again || !(again.value() == combination.value())) {
        std::abort();
    }
    return 0;
}
