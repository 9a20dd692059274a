#pragma once

namespace tb {

// Whether this process may watch the user's input (on macOS: the accessibility trust; on X11:
// an X input extension the program can use). Main thread only.
class AccessibilityPermission {
public:
    virtual ~AccessibilityPermission() = default;
    // With `prompt`, the system may ask the user to grant the permission when it is missing.
    [[nodiscard]] virtual bool isTrusted(bool prompt) = 0;
};

}  // namespace tb
