#pragma once

#include "platform/TouchSource.h"

#include <QString>

#include <functional>
#include <memory>

namespace tb {

class DefaultsStore;
class LogindSleepWakeNotifier;
class X11Connection;
class X11ShortcutRegistry;
class XInputPermission;
class XInputPointerTap;
class XRandrDisplayList;

// The Linux backends the input triggers need, built together on one X connection: the input
// permission, the pointer tap, the display list, the global shortcuts, sleep and wake, and
// touchpad sources. The composition root creates it once on the main thread, after the
// application object, and keeps it for the whole run. Main thread only.
class LinuxInputPlatform {
public:
    // Null when the X display cannot be opened (the reason goes to standard error).
    [[nodiscard]] static std::unique_ptr<LinuxInputPlatform> create(DefaultsStore& defaults,
                                                                    const QString& displayName = {});
    ~LinuxInputPlatform();
    LinuxInputPlatform(const LinuxInputPlatform&) = delete;
    LinuxInputPlatform& operator=(const LinuxInputPlatform&) = delete;

    [[nodiscard]] X11Connection& connection() { return *connection_; }
    [[nodiscard]] XInputPermission& permission() { return *permission_; }
    [[nodiscard]] XInputPointerTap& pointerTap() { return *pointerTap_; }
    [[nodiscard]] XRandrDisplayList& displays() { return *displays_; }
    [[nodiscard]] X11ShortcutRegistry& shortcuts() { return *shortcuts_; }
    [[nodiscard]] LogindSleepWakeNotifier& sleepWake() { return *sleepWake_; }
    // Makes a new evdev touchpad source each time (the pinch detector rebuilds its source).
    [[nodiscard]] static std::function<std::shared_ptr<TouchSource>()> touchSourceFactory();

    // Reads X events from Qt's event loop from now on.
    void attachToEventLoop();

private:
    LinuxInputPlatform() = default;

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<XInputPermission> permission_;
    std::unique_ptr<XInputPointerTap> pointerTap_;
    std::unique_ptr<XRandrDisplayList> displays_;
    std::unique_ptr<X11ShortcutRegistry> shortcuts_;
    std::unique_ptr<LogindSleepWakeNotifier> sleepWake_;
};

}  // namespace tb
