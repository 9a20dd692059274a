#pragma once

#include "base/Result.h"
#include "platform/EvdevContactConverter.h"
#include "platform/EvdevEvent.h"

#include <QByteArray>

#include <vector>

namespace tb {

// A recorded evdev event stream in the common text form of input recorders:
//   A: CODE MIN MAX FUZZ FLAT RES      an absolute axis (CODE in hexadecimal)
//   E: SEC.USEC TYPE CODE VALUE        an event (TYPE and CODE hexadecimal, VALUE decimal)
// Lines starting with '#', 'N:', 'I:', 'P:', 'B:' and blank lines are skipped.
struct EvdevRecording {
    EvdevContactConverter::Axes axes;
    std::vector<EvdevEvent> events;

    // The recording, or an error "line N: ..." naming the first bad line.
    [[nodiscard]] static Result<EvdevRecording> parse(const QByteArray& text);
    // Every frame the recording produces, in order.
    [[nodiscard]] std::vector<ContactFrame> frames() const;
};

}  // namespace tb
