// gtest comes before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "XvfbTest.h"
#include "platform/linux/X11Activator.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11WindowControl.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tb {
namespace {

std::vector<unsigned long> longs(Display* display, unsigned long window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

class X11WindowControlTest : public test::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (!isReady()) {
            return;
        }
        display = connection->display();
        root = connection->rootWindow();
    }

    unsigned long makeWindow() {
        const unsigned long window = XCreateSimpleWindow(display, root, 0, 0, 200, 100, 0, 0, 0);
        connection->sync();
        return window;
    }
    bool hasState(unsigned long window, const char* name) {
        const auto states = longs(display, window, "_NET_WM_STATE", XA_ATOM);
        return std::find(states.begin(), states.end(), XInternAtom(display, name, False)) != states.end();
    }
    bool pump(const std::function<bool()>& done) {
        return test::waitUntil([this] { connection->waitAndProcess(50); }, done);
    }

    Display* display = nullptr;
    unsigned long root = 0;
};

TEST_F(X11WindowControlTest, ServerTimeTakesOnlyItsOwnEventAndRestoresTheEventMask) {
    const unsigned long window = makeWindow();
    XSelectInput(display, window, StructureNotifyMask);
    // Another client changes a property of the window just before: our listener, which asked for
    // property changes of its own, must still see that one after serverTime has read the queue.
    XSelectInput(display, root, PropertyChangeMask);
    connection->sync();
    std::vector<Atom> seenOnRoot;
    auto listener = connection->addListener([&](XEvent& event) {
        if (event.type == PropertyNotify && event.xproperty.window == root) {
            seenOnRoot.push_back(event.xproperty.atom);
        }
    });
    auto other = X11Connection::open(server->display());
    const Atom busy = XInternAtom(other->display(), "TEST_BUSY", False);
    long value = 7;
    XChangeProperty(other->display(), other->rootWindow(), busy, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    other->sync();

    const unsigned long first = x11window::serverTime(connection.get(), window);
    const unsigned long second = x11window::serverTime(connection.get(), window);
    EXPECT_NE(first, 0UL);
    EXPECT_GE(second, first);

    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    EXPECT_EQ(attributes.your_event_mask, StructureNotifyMask);
    EXPECT_TRUE(pump([&] { return std::find(seenOnRoot.begin(), seenOnRoot.end(), busy) != seenOnRoot.end(); }));
    EXPECT_EQ(x11window::serverTime(connection.get(), 0), 0UL);
}

TEST_F(X11WindowControlTest, UnmappedWindowStatesItsLevelInItsPropertyAndKeepsOtherStates) {
    const unsigned long window = makeWindow();
    Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&skip), 1);

    x11window::setLevel(connection.get(), window, true);
    connection->sync();
    EXPECT_TRUE(hasState(window, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(hasState(window, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_TRUE(hasState(window, "_NET_WM_STATE_SKIP_TASKBAR"));

    x11window::setLevel(connection.get(), window, false);
    x11window::setLevel(connection.get(), window, false);
    connection->sync();
    EXPECT_EQ(longs(display, window, "_NET_WM_STATE", XA_ATOM).size(), 2U);  // no duplicates
    EXPECT_TRUE(hasState(window, "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(hasState(window, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_TRUE(hasState(window, "_NET_WM_STATE_SKIP_TASKBAR"));
}

TEST_F(X11WindowControlTest, MappedWindowAsksTheWindowManagerForItsLevel) {
    const unsigned long window = makeWindow();
    XMapWindow(display, window);
    connection->sync();
    auto watcher = X11Connection::open(server->display());
    XSelectInput(watcher->display(), watcher->rootWindow(), SubstructureRedirectMask);
    watcher->sync();
    std::vector<XClientMessageEvent> messages;
    auto listener = watcher->addListener([&](XEvent& event) {
        if (event.type == ClientMessage) {
            messages.push_back(event.xclient);
        }
    });

    x11window::setLevel(connection.get(), window, false);
    ASSERT_TRUE(test::waitUntil([&] { watcher->waitAndProcess(50); }, [&] { return messages.size() >= 2; }));
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    for (const XClientMessageEvent& message : messages) {
        EXPECT_EQ(message.window, window);
        EXPECT_EQ(message.message_type, state);
        EXPECT_EQ(message.data.l[3], 1);  // from an application
    }
    EXPECT_EQ(messages[0].data.l[0], 1);
    EXPECT_EQ(static_cast<Atom>(messages[0].data.l[1]), above);
    EXPECT_EQ(messages[1].data.l[0], 0);
    EXPECT_EQ(static_cast<Atom>(messages[1].data.l[1]), full);
    // The property stays the window manager's to write.
    EXPECT_TRUE(longs(display, window, "_NET_WM_STATE", XA_ATOM).empty());
}

TEST_F(X11WindowControlTest, WithoutAWindowManagerActivatingFocusesTheWindowItself) {
    const unsigned long hidden = makeWindow();
    const unsigned long shown = makeWindow();
    XMapWindow(display, shown);
    connection->sync();
    // A stale check property from a window manager that has gone does not count as one.
    const unsigned long gone = makeWindow();
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&gone), 1);
    XDestroyWindow(display, gone);
    connection->sync();

    X11Activator activator(server->display());
    activator.activate(shown);
    activator.waitUntilDone();
    Window focus = 0;
    int revert = 0;
    EXPECT_TRUE(pump([&] {
        XGetInputFocus(display, &focus, &revert);
        return focus == shown;
    }));

    // An unmapped window cannot take the focus, and a window that is gone cannot either; asking
    // must end nothing, and leave the activator working.
    activator.activate(hidden);
    activator.activate(0x7fffff);
    activator.waitUntilDone();
    connection->sync();
    XGetInputFocus(display, &focus, &revert);
    EXPECT_EQ(focus, shown);
    const unsigned long later = makeWindow();
    XMapWindow(display, later);
    connection->sync();
    activator.activate(later);
    EXPECT_TRUE(pump([&] {
        XGetInputFocus(display, &focus, &revert);
        return focus == later;
    }));
}

TEST_F(X11WindowControlTest, AnActivatorThatCannotReachTheServerDropsItsRequests) {
    X11Activator activator(QStringLiteral(":65000"));
    activator.activate(makeWindow());
    activator.waitUntilDone();  // returns: nothing waits for a server that is not there
}

// The same under a real window manager, which decides what the requests mean.
class X11WindowControlManagedTest : public X11WindowControlTest {
protected:
    void SetUp() override {
        X11WindowControlTest::SetUp();
        if (!isReady()) {
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            GTEST_SKIP() << "openbox is not installed; the window manager tests need it";
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), server->display());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        // Its themes are in the system's data folders, whatever other tests point them at.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        manager.setProcessEnvironment(environment);
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(manager.waitForStarted(10000));
        // Openbox claims the screen before it is ready to take windows over, and a window mapped
        // in between is left alone: it is ready once it has taken over a window of ours. Each
        // probe that stays untouched for a while is replaced by a new one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool ready = false;
        while (!ready && manager.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
            const unsigned long probe = makeWindow();
            XMapWindow(display, probe);
            const auto probeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!(ready = isManaged(probe)) && std::chrono::steady_clock::now() < probeDeadline) {
                connection->waitAndProcess(50);
            }
            XDestroyWindow(display, probe);
        }
        ASSERT_TRUE(ready) << "openbox did not start";
        connection->sync();
    }
    void TearDown() override {
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            if (!manager.waitForFinished(10000)) {
                manager.kill();
                manager.waitForFinished(10000);
            }
        }
    }

    // The window manager sets WM_STATE on a window once it has taken it over.
    bool isManaged(unsigned long window) {
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        return !longs(display, window, "WM_STATE", wmState).empty();
    }
    unsigned long activeWindow() {
        const auto active = longs(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() ? 0 : active.front();
    }

    QTemporaryDir home;
    QProcess manager;
};

TEST_F(X11WindowControlManagedTest, WindowManagerAppliesTheLevelAndActivatesTheWindow) {
    const unsigned long launcher = makeWindow();
    x11window::setLevel(connection.get(), launcher, false);  // before mapping: the property
    XMapWindow(display, launcher);
    ASSERT_TRUE(pump([&] { return isManaged(launcher); })) << "openbox did not manage the window";
    EXPECT_TRUE(hasState(launcher, "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(hasState(launcher, "_NET_WM_STATE_FULLSCREEN"));

    x11window::setLevel(connection.get(), launcher, true);  // mapped: messages to the manager
    EXPECT_TRUE(pump([&] { return hasState(launcher, "_NET_WM_STATE_FULLSCREEN"); }));
    EXPECT_TRUE(hasState(launcher, "_NET_WM_STATE_ABOVE"));

    // Focus moves between two windows on request, as the window manager grants it.
    const unsigned long other = makeWindow();
    XMapWindow(display, other);
    ASSERT_TRUE(pump([&] { return isManaged(other); }));
    X11Activator activator(server->display());
    activator.activate(other);
    ASSERT_TRUE(pump([&] { return activeWindow() == other; }));
    activator.activate(launcher);
    EXPECT_TRUE(pump([&] { return activeWindow() == launcher; }));
}

}  // namespace
}  // namespace tb
