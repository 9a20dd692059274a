#pragma once

#include "base/Result.h"
#include "platform/ContactFrame.h"

#include <QByteArray>

#include <vector>

namespace tb {

// The text form of recorded contact frames, one frame per line:
//   TIMESTAMP FRAME [X,Y,STATE ...]
// with the timestamp in seconds, X and Y normalized pad coordinates and STATE the contact
// state (4 = touching). Blank lines and lines starting with '#' are skipped. Timestamps never
// go backwards. Each contact gets its position in the line as identifier and finger id.
namespace contact_frame_file {

// The frames, or an error "line N: ..." naming the first bad line.
[[nodiscard]] Result<std::vector<ContactFrame>> parse(const QByteArray& text);

}  // namespace contact_frame_file
}  // namespace tb
