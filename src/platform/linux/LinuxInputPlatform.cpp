/*
 * Builds every Linux input backend on one X11Connection and owns them for the platform's life.
 * create() opens the connection first and hands each backend a reference to it, so the connection
 * must outlive them all; the destructor releases them explicitly before the connection.
 */
#include "platform/linux/LinuxInputPlatform.h"

#include "platform/linux/EvdevTouchSource.h"
#include "platform/linux/LogindSleepWakeNotifier.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ShortcutRegistry.h"
#include "platform/linux/XInputPermission.h"
#include "platform/linux/XInputPointerTap.h"
#include "platform/linux/XRandrDisplayList.h"

#include <cstdio>

namespace tb {

std::unique_ptr<LinuxInputPlatform> LinuxInputPlatform::create(DefaultsStore& defaults, const QString& displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) {
        std::fprintf(stderr, "input: cannot open the X display %s; hot corners and shortcuts are off\n",
                     displayName.isEmpty() ? qgetenv("DISPLAY").constData() : displayName.toLocal8Bit().constData());
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<LinuxInputPlatform> platform(new LinuxInputPlatform());
    platform->connection_ = std::move(connection);
    platform->permission_ = std::make_unique<XInputPermission>(*platform->connection_);
    platform->pointerTap_ = std::make_unique<XInputPointerTap>(*platform->connection_);
    platform->displays_ = std::make_unique<XRandrDisplayList>(*platform->connection_);
    platform->shortcuts_ = std::make_unique<X11ShortcutRegistry>(*platform->connection_, defaults);
    platform->sleepWake_ = std::make_unique<LogindSleepWakeNotifier>();
    return platform;
}

LinuxInputPlatform::~LinuxInputPlatform() {
    // The backends use the connection: they go first.
    sleepWake_.reset();
    shortcuts_.reset();
    displays_.reset();
    pointerTap_.reset();
    permission_.reset();
    connection_.reset();
}

std::function<std::shared_ptr<TouchSource>()> LinuxInputPlatform::touchSourceFactory() {
    // Each call builds a fresh source with no status handler and no device paths, so it scans
    // every event device.
    return [] { return std::make_shared<EvdevTouchSource>(); };
}

void LinuxInputPlatform::attachToEventLoop() {
    // connection_ is never null here, because create() returns a platform only after the
    // connection has opened.
    connection_->attachToEventLoop();
}

}  // namespace tb
