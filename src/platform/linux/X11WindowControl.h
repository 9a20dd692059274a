#pragma once

#include <QString>

namespace tb {

class X11Connection;

// What the launcher's window asks of the window manager through EWMH, for a top-level window id.
namespace x11window {

// Above normal windows (_NET_WM_STATE_ABOVE), or above panels and docks too when `fullScreen`
// (_NET_WM_STATE_FULLSCREEN as well); changes a mapped window at once with client messages.
void setLevel(X11Connection* connection, unsigned long window, bool fullScreen);
// The X server's current time (a zero-length property change on our own window), for
// startup-notification timestamps. (Activation has its own thread: X11Activator.)
[[nodiscard]] unsigned long serverTime(X11Connection* connection, unsigned long window);

}  // namespace x11window
}  // namespace tb
