// Fuzzes the contact-frame file reader: any bytes give frames or a one-line error, never a
// crash; frames read have finite times that never go backwards.
#include "input/ContactFrameFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto frames = tb::contact_frame_file::parse(bytes);
    if (!frames) {
        const QString& message = frames.error().message;
        if (!message.startsWith(QStringLiteral("line ")) || message.contains(QLatin1Char('\n'))) {
            std::abort();
        }
        return 0;
    }
    double last = -INFINITY;
    for (const auto& frame : frames.value()) {
        if (!std::isfinite(frame.timestamp) || frame.timestamp < last) {
            std::abort();
        }
        last = frame.timestamp;
        for (const auto& touch : frame.touches) {
            if (!std::isfinite(touch.normalizedX) || !std::isfinite(touch.normalizedY)) {
                std::abort();
            }
        }
    }
    return 0;
}
