/*
 * Opens an Xlib display and hands every event read from Xlib's queue to each registered listener,
 * in the order they were added. Events reach processPendingEvents in one of two ways:
 * waitAndProcess flushes, polls the socket and then drains the queue, while attachToEventLoop
 * drives it from a Qt socket notifier and the dispatcher's aboutToBlock signal. The listener list
 * sits behind a shared pointer, so a Subscription holds only a weak reference and does nothing
 * once the connection is gone.
 */
#include "platform/linux/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>

namespace tb {

std::unique_ptr<X11Connection> X11Connection::open(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (display == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : display_(display), listeners_(std::make_shared<std::vector<std::pair<int, std::function<void(XEvent&)>>>>()) {}

X11Connection::~X11Connection() {
    // The notifier is dropped before XCloseDisplay, so it stops watching the socket before that
    // socket is closed.
    notifier_.reset();
    XCloseDisplay(display_);
}

unsigned long X11Connection::rootWindow() const {
    return DefaultRootWindow(display_);
}

Subscription X11Connection::addListener(std::function<void(XEvent&)> listener) {
    // Ids only grow and are never reused, so a subscription erases its own entry even when two
    // listeners are identical.
    const int id = nextListenerId_++;
    listeners_->emplace_back(id, std::move(listener));
    std::weak_ptr<std::vector<std::pair<int, std::function<void(XEvent&)>>>> weakListeners = listeners_;
    return Subscription([weakListeners, id] {
        if (auto listeners = weakListeners.lock()) {
            std::erase_if(*listeners, [id](const auto& entry) { return entry.first == id; });
        }
    });
}

int X11Connection::processPendingEvents() {
    int count = 0;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        ++count;
        // A listener may add or remove listeners: dispatch over a copy.
        const auto listeners = *listeners_;
        for (const auto& entry : listeners) {
            entry.second(event);
        }
    }
    return count;
}

// Flushing first makes sure the server has our requests. Poll runs only when Xlib's queue is
// empty, because events already queued do not make the socket readable. Its result is ignored: on
// a timeout or an error the queue is simply drained, which yields 0.
int X11Connection::waitAndProcess(int timeoutMs) {
    XFlush(display_);
    if (XPending(display_) == 0) {
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        (void)poll(&descriptor, 1, timeoutMs);
    }
    return processPendingEvents();
}

void X11Connection::attachToEventLoop() {
    if (notifier_) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { processPendingEvents(); });
    // Replies read for other requests can leave events in Xlib's queue with nothing left on
    // the socket: look at the queue each time the loop is about to wait.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Using the notifier as the context object ends this connection when the notifier is
        // destroyed, so the lambda's `this` cannot outlive the object.
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(),
                         [this] { processPendingEvents(); });
    }
    // Events read before attaching would otherwise sit in the queue until the socket next becomes
    // readable.
    XFlush(display_);
    processPendingEvents();
}

void X11Connection::sync() const {
    XSync(display_, False);
}

}  // namespace tb
