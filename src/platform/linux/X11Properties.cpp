/*
 * Reads a window property of format 32 with XGetWindowProperty, starting at offset 0, and copies
 * up to maxItems items into a vector; any remainder is ignored.
 */
#include "platform/linux/X11Properties.h"

#include <X11/Xlib.h>

namespace tb::x11 {

std::vector<unsigned long> longProperty(Display* display, unsigned long window, unsigned long property,
                                        unsigned long type, long maxItems) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // A reply of another format or type yields an empty vector.
    if (XGetWindowProperty(display, window, property, 0, maxItems, False, type, &actualType, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 32 && actualType == type) {
        // Xlib stores format-32 items as C longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    // Whatever Xlib returned is freed, whether or not it matched.
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

}  // namespace tb::x11
