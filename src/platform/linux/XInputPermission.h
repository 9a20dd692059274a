#pragma once

#include "platform/AccessibilityPermission.h"

namespace tb {

class X11Connection;

// On X11 the program may watch the pointer when the server offers the X input extension in
// version 2.0 or later; there is nothing to prompt for.
class XInputPermission : public AccessibilityPermission {
public:
    explicit XInputPermission(X11Connection& connection) : connection_(connection) {}
    [[nodiscard]] bool isTrusted(bool prompt) override;

private:
    X11Connection& connection_;
};

}  // namespace tb
