#pragma once

#include <vector>

typedef struct _XDisplay Display;

namespace tb::x11 {

// A window property made of 32-bit items of `type` (windows, atoms, cardinals, pixmaps; Xlib
// hands them over as longs), at most `maxItems` of them. Empty when the window has none, or one
// of another type or format.
[[nodiscard]] std::vector<unsigned long> longProperty(Display* display, unsigned long window, unsigned long property,
                                                      unsigned long type, long maxItems = 4096);

}  // namespace tb::x11
