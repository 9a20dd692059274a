#include "platform/linux/X11Activator.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace tb {
namespace {

// How long the server's time is waited for; the server answers at once unless it is stuck, and
// then the request goes without a time.
constexpr auto kServerTimeTimeout = std::chrono::milliseconds(1000);
constexpr std::uint32_t kSourceApplication = 1;

struct Freed {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed>;

}  // namespace

// The activator thread's own connection. Every request's error comes back with its reply (or as
// an event nobody reads), so a window that goes away meanwhile ends nothing but that request.
class X11Activator::Connection {
public:
    static std::unique_ptr<Connection> open(const QString& displayName) {
        const QByteArray name = displayName.toLocal8Bit();
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<Connection>(new Connection(connection, screens.data->root));
    }
    ~Connection() { xcb_disconnect(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] bool broken() const { return xcb_connection_has_error(connection_) != 0; }

    void activate(xcb_window_t window) {
        // Asked together, answered in order: the time's property change goes last, so its event
        // comes after both answers.
        const auto checkCookie = propertyRequest(root_, supportingWmCheck_);
        const auto activeCookie = propertyRequest(root_, activeWindow_);
        const xcb_timestamp_t time = serverTime();
        const std::optional<xcb_window_t> checkWindow = windowFrom(checkCookie);
        const std::optional<xcb_window_t> active = windowFrom(activeCookie);
        // An EWMH window manager names a check window on the root that names itself again; a
        // stale property left by a window manager that has gone points to a window that does not.
        if (checkWindow && *checkWindow != XCB_NONE &&
            windowFrom(propertyRequest(*checkWindow, supportingWmCheck_)) == checkWindow) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = activeWindow_;
            message.data.data32[0] = kSourceApplication;
            message.data.data32[1] = time;
            message.data.data32[2] = active.value_or(XCB_NONE);
            xcb_send_event(connection_, 0, root_,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(connection_);
            return;
        }
        // Without a window manager nobody answers the message: raise and focus the window
        // ourselves. Focusing a window that is not viewable is a protocol error, so only a
        // viewable one.
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            return;
        }
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(connection_);
    }

private:
    Connection(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
        const auto intern = [connection](const char* name) {
            return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        };
        const auto checkCookie = intern("_NET_SUPPORTING_WM_CHECK");
        const auto activeCookie = intern("_NET_ACTIVE_WINDOW");
        const auto markerCookie = intern("_TILEBLOOM_TIMESTAMP");
        const auto atom = [connection](xcb_intern_atom_cookie_t cookie) {
            const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
            return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        supportingWmCheck_ = atom(checkCookie);
        activeWindow_ = atom(activeCookie);
        timeMarker_ = atom(markerCookie);
        // A window of our own, never mapped, whose property changes tell the server's time.
        timeWindow_ = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, 0, timeWindow_, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }

    xcb_get_property_cookie_t propertyRequest(xcb_window_t window, xcb_atom_t property) {
        return xcb_get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    }
    std::optional<xcb_window_t> windowFrom(xcb_get_property_cookie_t cookie) {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
        if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
            xcb_get_property_value_length(reply.get()) < 4) {
            return std::nullopt;
        }
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    // Appending nothing changes no data but still stamps a PropertyNotify with the server's time.
    xcb_timestamp_t serverTime() {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, timeWindow_, timeMarker_, XCB_ATOM_INTEGER, 8, 0,
                            nullptr);
        xcb_flush(connection_);
        const auto deadline = std::chrono::steady_clock::now() + kServerTimeTimeout;
        for (;;) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
                const Reply<xcb_generic_event_t> event(raw);
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(raw);
                    if (notify->window == timeWindow_ && notify->atom == timeMarker_) {
                        return notify->time;
                    }
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || broken()) {
                return XCB_CURRENT_TIME;
            }
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            (void)poll(&descriptor, 1, static_cast<int>(left.count()));
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t supportingWmCheck_ = XCB_ATOM_NONE;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    xcb_atom_t timeMarker_ = XCB_ATOM_NONE;
    xcb_window_t timeWindow_ = XCB_NONE;
};

X11Activator::X11Activator(QString displayName)
    : displayName_(std::move(displayName)), thread_([this](const std::stop_token& stop) { run(stop); }) {}

X11Activator::~X11Activator() {
    thread_.request_stop();
    thread_.join();
}

void X11Activator::activate(unsigned long window) {
    if (window == 0) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // One request per window is enough however often it is asked before it is sent.
        if (std::find(pending_.begin(), pending_.end(), window) == pending_.end()) {
            pending_.push_back(window);
        }
    }
    changed_.notify_all();
}

void X11Activator::waitUntilDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pending_.empty() && !working_; });
}

void X11Activator::run(const std::stop_token& stop) {
    std::unique_ptr<Connection> connection;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!changed_.wait(lock, stop, [this] { return !pending_.empty(); })) {
            return;
        }
        const unsigned long window = pending_.front();
        pending_.pop_front();
        working_ = true;
        lock.unlock();
        if (!connection || connection->broken()) {
            connection = Connection::open(displayName_);
        }
        if (connection) {
            connection->activate(static_cast<xcb_window_t>(window));
        }
        lock.lock();
        working_ = false;
        changed_.notify_all();
    }
}

}  // namespace tb
