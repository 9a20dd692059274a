#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tb {

// Asks the window manager to activate a window and give it the keyboard focus
// (_NET_ACTIVE_WINDOW, source "application", with the X server's current time, which
// focus-stealing prevention accepts for a window the user summoned); without a window manager it
// raises and focuses a viewable window itself.
//
// Finding the time and the window manager waits for the X server's answers several times, and a
// window being shown must not wait for them before its first frame: the requests are made on a
// thread of its own, over a connection of its own. `activate` returns at once. Requests follow
// the caller's own to the server, so a window mapped (and synced) before `activate` is mapped by
// the time the window manager reads the request.
class X11Activator {
public:
    // The X display to connect to ("" for $DISPLAY); connected on the first request.
    explicit X11Activator(QString displayName);
    ~X11Activator();
    X11Activator(const X11Activator&) = delete;
    X11Activator& operator=(const X11Activator&) = delete;

    void activate(unsigned long window);
    // Returns once every request made so far has been sent (or given up on).
    void waitUntilDone();

private:
    class Connection;
    void run(const std::stop_token& stop);

    const QString displayName_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<unsigned long> pending_;
    bool working_ = false;
    std::jthread thread_;  // last: it uses the members above
};

}  // namespace tb
