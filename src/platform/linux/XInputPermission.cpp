#include "platform/linux/XInputPermission.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tb {

bool XInputPermission::isTrusted(bool) {
    if (!available_) {
        available_ = queryExtension();
    }
    return *available_;
}

bool XInputPermission::queryExtension() const {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(connection_.display(), "XInputExtension", &opcode, &event, &error)) {
        return false;
    }
    int major = 2;
    int minor = 2;  // 2.1 and later deliver raw events to the root window whatever grabs are active
    return XIQueryVersion(connection_.display(), &major, &minor) == Success && major >= 2;
}

}  // namespace tb
