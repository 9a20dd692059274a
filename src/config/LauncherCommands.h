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

    // Shows the launcher on the screen under the pointer.
    virtual void showLauncher() = 0;
    // Marks the launcher as closing and starts its animated hide.
    virtual void hideLauncherAnimated() = 0;
    [[nodiscard]] virtual bool isLauncherVisible() const = 0;
    // True from the start of the animated hide until it has finished.
    [[nodiscard]] virtual bool isClosingWithAnimation() const = 0;
};

}  // namespace tb
