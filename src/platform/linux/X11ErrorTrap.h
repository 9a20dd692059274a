#pragma once

#include <X11/Xlib.h>

namespace tb {

// Catches the protocol errors of the requests made while it lives, instead of Xlib's default
// handler, which ends the program: a window of another client may go away between our query and
// our request. Not nested; main thread only.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        failed_ = false;
        previous_ = XSetErrorHandler(&X11ErrorTrap::record);
    }
    ~X11ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether a request made so far failed.
    [[nodiscard]] bool failed() {
        XSync(display_, False);
        return failed_;
    }

private:
    static int record(Display*, XErrorEvent*) {
        failed_ = true;
        return 0;
    }

    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
    static inline bool failed_ = false;
};

}  // namespace tb
