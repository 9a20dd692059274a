#include "platform/linux/X11WindowControl.h"

#include "platform/linux/X11Properties.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tb::x11window {
namespace {

// How long serverTime waits for its own property change; the server answers at once unless
// it is stuck, and then no timestamp is better than a hung launcher.
constexpr auto kServerTimeTimeout = std::chrono::milliseconds(1000);

// _NET_WM_STATE actions and the "application" source indication.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

std::vector<unsigned long> atomsOrWindows(Display* display, unsigned long window, Atom property, Atom type) {
    return x11::longProperty(display, window, property, type, 1024);
}

bool isMapped(Display* display, unsigned long window) {
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    return !trap.failed() && known && attributes.map_state != IsUnmapped;
}

void sendToRoot(Display* display, unsigned long root, unsigned long window, Atom type, const std::vector<long>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

void setLevel(X11Connection* connection, unsigned long window, bool fullScreen) {
    if (connection == nullptr || window == 0) {
        return;
    }
    Display* display = connection->display();
    const Atom state = atom(display, "_NET_WM_STATE");
    const Atom above = atom(display, "_NET_WM_STATE_ABOVE");
    const Atom full = atom(display, "_NET_WM_STATE_FULLSCREEN");
    if (isMapped(display, window)) {
        // The window manager owns the state of a mapped window: ask it.
        const Window root = connection->rootWindow();
        sendToRoot(display, root, window, state, {kStateAdd, static_cast<long>(above), 0, kSourceApplication, 0});
        sendToRoot(display, root, window, state,
                   {fullScreen ? kStateAdd : kStateRemove, static_cast<long>(full), 0, kSourceApplication, 0});
        XFlush(display);
        return;
    }
    // An unmapped window states what it wants in the property, which the window manager reads
    // when it maps it. Other states already set (skip taskbar, …) stay.
    X11ErrorTrap trap(display);
    std::vector<unsigned long> states = atomsOrWindows(display, window, state, XA_ATOM);
    std::erase_if(states, [&](unsigned long value) { return value == above || value == full; });
    states.push_back(above);
    if (fullScreen) {
        states.push_back(full);
    }
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    XFlush(display);
}

unsigned long serverTime(X11Connection* connection, unsigned long window) {
    if (connection == nullptr || window == 0) {
        return CurrentTime;
    }
    Display* display = connection->display();
    const Atom marker = atom(display, "_TILEBLOOM_TIMESTAMP");
    XWindowAttributes attributes{};
    {
        X11ErrorTrap trap(display);
        if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.failed()) {
            return CurrentTime;
        }
    }
    const long previousMask = attributes.your_event_mask;
    if ((previousMask & PropertyChangeMask) == 0) {
        XSelectInput(display, window, previousMask | PropertyChangeMask);
    }
    // Appending nothing changes no data but still stamps a PropertyNotify with the server's time.
    unsigned char nothing = 0;
    XChangeProperty(display, window, marker, XA_INTEGER, 8, PropModeAppend, &nothing, 0);
    XFlush(display);

    // Take only that one event out of the queue; everything else stays for the listeners.
    struct Wanted {
        unsigned long window;
        Atom marker;
    } wanted{window, marker};
    const auto matches = [](Display*, XEvent* event, XPointer argument) -> Bool {
        const auto* what = reinterpret_cast<const Wanted*>(argument);
        return event->type == PropertyNotify && event->xproperty.window == what->window &&
               event->xproperty.atom == what->marker;
    };
    unsigned long time = CurrentTime;
    const auto deadline = std::chrono::steady_clock::now() + kServerTimeTimeout;
    XEvent event;
    for (;;) {
        if (XCheckIfEvent(display, &event, matches, reinterpret_cast<XPointer>(&wanted)) != 0) {
            time = event.xproperty.time;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        (void)poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    if ((previousMask & PropertyChangeMask) == 0) {
        X11ErrorTrap trap(display);
        XSelectInput(display, window, previousMask);
    }
    return time;
}

}  // namespace tb::x11window
