/*
 * Adds a listener to the shared connection and selects XInput raw motion on the root window for
 * all master devices. Every raw motion event carrying this extension's opcode triggers a pointer
 * query, and the result goes to the handler. remove deselects the events and drops both the
 * listener and the handler; isInstalled reports whether a handler is set.
 */
#include "platform/linux/XInputPointerTap.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tb {

XInputPointerTap::XInputPointerTap(X11Connection& connection) : connection_(connection) {}

XInputPointerTap::~XInputPointerTap() {
    remove();
}

void XInputPointerTap::selectRawMotion(bool enabled) {
    // The mask starts zeroed. With `enabled` false it stays empty, which clears the selection.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (enabled) {
        XISetMask(bits, XI_RawMotion);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(connection_.display(), connection_.rootWindow(), &mask, 1);
    XFlush(connection_.display());
}

bool XInputPointerTap::install(Handler handler) {
    int event = 0;
    int error = 0;
    // The opcode is kept to recognise this extension's generic events in the listener.
    if (!XQueryExtension(connection_.display(), "XInputExtension", &opcode_, &event, &error)) {
        return false;
    }
    int major = 2;
    int minor = 2;  // 2.1 and later deliver raw events to the root window whatever grabs are active
    // The server replaces major and minor with the version it supports; only major 2 or higher is
    // required.
    if (XIQueryVersion(connection_.display(), &major, &minor) != Success || major < 2) {
        return false;
    }
    handler_ = std::move(handler);
    listener_ = connection_.addListener([this](XEvent& event) {
        if (event.type != GenericEvent || event.xcookie.extension != opcode_ || !handler_) {
            return;
        }
        if (event.xcookie.evtype != XI_RawMotion) {
            return;
        }
        // The event's own data is not needed: the position comes from the query.
        handler_(currentPointer());
    });
    selectRawMotion(true);
    return true;
}

void XInputPointerTap::remove() {
    // The handler doubles as the installed flag, so the destructor's call does nothing after a
    // failed install or an earlier remove.
    if (!handler_) {
        return;
    }
    selectRawMotion(false);
    listener_.reset();
    handler_ = nullptr;
}

PointerTapEvent XInputPointerTap::currentPointer() const {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    PointerTapEvent pointer;
    // XQueryPointer returns False when the pointer is on a screen other than this root window's.
    if (!XQueryPointer(connection_.display(), connection_.rootWindow(), &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &mask)) {
        pointer.type = PointerTapEvent::Type::other;  // the pointer is on another screen
        return pointer;
    }
    pointer.location = {static_cast<double>(rootX), static_cast<double>(rootY)};
    // Left wins over right, and right over the rest: with buttons 1 and 3 both held the event is
    // leftMouseDragged.
    if (mask & Button1Mask) {
        pointer.type = PointerTapEvent::Type::leftMouseDragged;
    } else if (mask & Button3Mask) {
        pointer.type = PointerTapEvent::Type::rightMouseDragged;
    } else if (mask & (Button2Mask | Button4Mask | Button5Mask)) {
        pointer.type = PointerTapEvent::Type::otherMouseDragged;
    } else {
        pointer.type = PointerTapEvent::Type::mouseMoved;
    }
    return pointer;
}

}  // namespace tb
