#pragma once

#include "base/Subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace tb {

// One connection to the X server shared by the X11 backends: it hands every event it reads to
// the listeners. In the program it follows the connection's socket from Qt's event loop; tests
// pump it with waitAndProcess(). Main thread only.
class X11Connection {
public:
    // Opens the display (the DISPLAY variable when empty); null when that fails.
    [[nodiscard]] static std::unique_ptr<X11Connection> open(const QString& displayName = {});
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;
    ~X11Connection();

    [[nodiscard]] Display* display() const { return display_; }
    [[nodiscard]] unsigned long rootWindow() const;

    [[nodiscard]] Subscription addListener(std::function<void(XEvent&)> listener);

    // Reads and dispatches the events already received. Returns how many there were.
    int processPendingEvents();
    // Waits up to `timeoutMs` for events to arrive, then dispatches them.
    int waitAndProcess(int timeoutMs);
    // Reads events from Qt's event loop from now on.
    void attachToEventLoop();

    // Sends the requests made so far and waits until the server has handled them.
    void sync() const;

private:
    explicit X11Connection(Display* display);

    Display* display_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::shared_ptr<std::vector<std::pair<int, std::function<void(XEvent&)>>>> listeners_;
    int nextListenerId_ = 0;
};

}  // namespace tb
