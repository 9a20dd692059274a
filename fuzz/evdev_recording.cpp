// Fuzzes the evdev recording reader and the slot converter behind it: any bytes give a
// recording or a one-line error; converting a recording never crashes and keeps every contact
// inside the pad.
#include "platform/EvdevRecording.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto recording = tb::EvdevRecording::parse(bytes);
    if (!recording) {
        const QString& message = recording.error().message;
        if (!message.startsWith(QStringLiteral("line ")) || message.contains(QLatin1Char('\n'))) {
            std::abort();
        }
        return 0;
    }
    for (const auto& frame : recording.value().frames()) {
        for (const auto& touch : frame.touches) {
            if (!(touch.normalizedX >= 0 && touch.normalizedX <= 1 && touch.normalizedY >= 0 &&
                  touch.normalizedY <= 1)) {
                std::abort();
            }
        }
    }
    return 0;
}
