/*
 * Queries RandR once; an event base of -1 marks it absent, and then activeDisplays returns nullopt
 * and observeChanges returns an empty subscription. activeDisplays turns each active monitor's
 * name atom and geometry into a DisplayInfo. observeChanges selects screen, CRTC and output
 * notifications on the root window and adds a listener that updates Xlib's configuration before
 * calling the observer.
 */
#include "platform/linux/XRandrDisplayList.h"

#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace tb {

XRandrDisplayList::XRandrDisplayList(X11Connection& connection) : connection_(connection) {
    int errorBase = 0;
    if (!XRRQueryExtension(connection_.display(), &eventBase_, &errorBase)) {
        eventBase_ = -1;
    }
}

std::optional<std::vector<DisplayInfo>> XRandrDisplayList::activeDisplays() {
    if (eventBase_ < 0) {
        return std::nullopt;
    }
    int count = 0;
    // With get_active True, only monitors that are currently active are listed.
    XRRMonitorInfo* monitors = XRRGetMonitors(connection_.display(), connection_.rootWindow(), True, &count);
    if (monitors == nullptr) {
        return std::nullopt;
    }
    std::vector<DisplayInfo> displays;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        // The monitor's name atom serves as its display id.
        displays.push_back({static_cast<std::uint32_t>(monitor.name),
                            Rect::make(monitor.x, monitor.y, monitor.width, monitor.height)});
    }
    XRRFreeMonitors(monitors);
    return displays;
}

Subscription XRandrDisplayList::observeChanges(std::function<void()> observer) {
    if (eventBase_ < 0) {
        return {};
    }
    XRRSelectInput(connection_.display(), connection_.rootWindow(),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(connection_.display());
    // Copied, so the listener does not capture this object.
    const int eventBase = eventBase_;
    return connection_.addListener([eventBase, observer = std::move(observer)](XEvent& event) {
        if (event.type == eventBase + RRScreenChangeNotify || event.type == eventBase + RRNotify) {
            // Updates Xlib's cached screen size before the observer reads it.
            XRRUpdateConfiguration(&event);
            observer();
        }
    });
}

}  // namespace tb
