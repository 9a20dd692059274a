// Times what a person waits for as pixels reaching the X server: starts a command (or acts on
// the screen itself) and reports, in milliseconds from the start, every drawing the server
// receives into top-level windows created or already present, using the DAMAGE extension.
//
//   xframe_probe [--timeout S] [--idle S] [--min-area F] [--key KEYSYM] -- COMMAND ARGS...
//
// Prints "start <monotonic-ns>" then one line per damage report:
//   "damage <ms-since-start> <monotonic-ns> <window> <x> <y> <w> <h>"
// and "first-frame-ms <ms>" for the first report covering at least --min-area (default 0.5) of
// the screen. It stops --idle seconds (default 0.6) after the last report once a first frame was
// seen, or at --timeout (default 10). With --key it sends that key through XTEST instead of
// starting a command (typing latency), after --settle seconds of quiet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void watchWindow(Display* display, Window window, std::set<Window>& watched) {
    if (watched.insert(window).second) {
        XDamageCreate(display, window, XDamageReportRawRectangles);
    }
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 10;
    double idle = 0.6;
    double minArea = 0.5;
    const char* key = nullptr;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (first + 1 >= argc) {
            std::fprintf(stderr, "xframe_probe: %s needs a value\n", arg.c_str());
            return 2;
        }
        if (arg == "--timeout") {
            timeout = std::atof(argv[++first]);
        } else if (arg == "--idle") {
            idle = std::atof(argv[++first]);
        } else if (arg == "--min-area") {
            minArea = std::atof(argv[++first]);
        } else if (arg == "--key") {
            key = argv[++first];
        } else {
            std::fprintf(stderr, "xframe_probe: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (!key && first >= argc) {
        std::fprintf(stderr, "usage: xframe_probe [options] -- COMMAND ARGS... | --key KEYSYM\n");
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xframe_probe: cannot open the display\n");
        return 1;
    }
    // Some new windows cannot be watched: input-only ones have no pixels, and others are gone
    // again before the probe asks. Their errors are no reason to stop measuring.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "xframe_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const double screenArea =
        static_cast<double>(DisplayWidth(display, DefaultScreen(display))) * DisplayHeight(display, DefaultScreen(display));
    XSelectInput(display, root, SubstructureNotifyMask);

    // Windows that exist already (a running launcher) are watched too.
    std::set<Window> watched;
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            watchWindow(display, children[i], watched);
            // Window managers put clients into frames: watch one level down as well.
            Window r2 = 0;
            Window p2 = 0;
            Window* grand = nullptr;
            unsigned int n2 = 0;
            if (XQueryTree(display, children[i], &r2, &p2, &grand, &n2)) {
                for (unsigned int j = 0; j < n2; ++j) {
                    watchWindow(display, grand[j], watched);
                }
                if (grand) {
                    XFree(grand);
                }
            }
        }
        if (children) {
            XFree(children);
        }
    }
    XSync(display, False);

    const long long start = nowNs();
    std::printf("start %lld\n", start);
    pid_t child = 0;
    if (key) {
        const KeySym sym = XStringToKeysym(key);
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "xframe_probe: no key code for %s\n", key);
            return 2;
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    } else if (posix_spawnp(&child, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "xframe_probe: cannot start %s\n", argv[first]);
        return 1;
    }

    long long firstFrame = -1;
    long long lastDamage = -1;
    const int fd = ConnectionNumber(display);
    for (;;) {
        const long long now = nowNs();
        if ((now - start) / 1e9 > timeout) {
            break;
        }
        if (firstFrame >= 0 && (now - lastDamage) / 1e9 > idle) {
            break;
        }
        if (!XPending(display)) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const long long at = nowNs();
        if (event.type == CreateNotify) {
            watchWindow(display, event.xcreatewindow.window, watched);
            XSelectInput(display, event.xcreatewindow.window, SubstructureNotifyMask);
        } else if (event.type == ReparentNotify) {
            watchWindow(display, event.xreparent.window, watched);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const double area = static_cast<double>(damage.area.width) * damage.area.height;
            std::printf("damage %.3f %lld %lu %d %d %d %d\n", (at - start) / 1e6, at, damage.drawable, damage.area.x,
                        damage.area.y, damage.area.width, damage.area.height);
            lastDamage = at;
            if (firstFrame < 0 && area >= minArea * screenArea) {
                firstFrame = at;
                std::printf("first-frame-ms %.3f\n", (at - start) / 1e6);
            }
        }
        std::fflush(stdout);
    }
    if (firstFrame < 0) {
        std::printf("first-frame-ms none\n");
    }
    if (child > 0) {
        // The command may be a short-lived client (tilebloom --toggle) or the program itself;
        // reap it when it has ended and leave it running otherwise.
        int status = 0;
        waitpid(child, &status, WNOHANG);
    }
    XCloseDisplay(display);
    return firstFrame >= 0 ? 0 : 1;
}
