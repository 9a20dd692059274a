#pragma once

#include "app/WindowAnimations.h"

namespace tb {

// The launcher's window as its controller drives it: a borderless window over the whole screen
// under the pointer. The Qt window implements it; tests and the simulator record the calls.
class LauncherWindow {
public:
    virtual ~LauncherWindow() = default;

    [[nodiscard]] virtual bool isVisible() const = 0;
    [[nodiscard]] virtual bool hasContentView() const = 0;
    // Takes the frame of the screen under the pointer, shows the window in front, makes it key
    // and activates the application.
    virtual void show() = 0;
    // The content's zoom in when shown and zoom out when hidden (WindowAnimations::kZoomIn and
    // kZoomOut), played as given.
    virtual void runShowAnimation(const WindowAnimations::Zoom& zoom) = 0;
    virtual void runHideAnimation(const WindowAnimations::Zoom& zoom) = 0;
    virtual void close() = 0;
    virtual void orderOut() = 0;
    // Above the menu bar and the dock when full screen, else at the floating level.
    virtual void setFullScreenLevel(bool fullScreen) = 0;
    // Another window of this application (the settings window, say) is key.
    [[nodiscard]] virtual bool applicationHasOtherKeyWindow() const = 0;
};

// The launcher's content as the window sees it: it appears, disappears and is laid out again.
class LauncherContent {
public:
    virtual ~LauncherContent() = default;
    virtual void contentWillAppear() = 0;
    virtual void contentDidAppear() = 0;
    virtual void contentWillDisappear() = 0;
    virtual void relayoutContent() = 0;
};

}  // namespace tb
