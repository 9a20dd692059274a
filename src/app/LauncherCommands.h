#pragma once

namespace tb {

// What the triggers (the application's own icon, hot corners, the pinch, global shortcuts) can
// ask of the application. The application object implements it; each command does nothing
// while there is no launcher window yet.
class LauncherCommands {
public:
    virtual ~LauncherCommands() = default;

    // Hides the launcher with its animation when it is visible, else shows it.
    virtual void toggleLauncher() = 0;
    virtual void nextPage() = 0;
    virtual void previousPage() = 0;
};

}  // namespace tb
