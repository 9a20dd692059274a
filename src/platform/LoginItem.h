#pragma once

namespace tb {

// Starting the program when the user logs in. Main thread only.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    // Registers or unregisters the program; a failure is logged, not shown, and the state is
    // then read back as it really is.
    virtual void setEnabled(bool enabled) = 0;
    // True when this run was started by the login mechanism.
    [[nodiscard]] virtual bool wasLaunchedAtLogin() const = 0;
};

}  // namespace tb
