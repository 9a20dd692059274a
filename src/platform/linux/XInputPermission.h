#pragma once

#include "platform/AccessibilityPermission.h"

#include <optional>

namespace tb {

class X11Connection;

// On X11 the program may watch the pointer when the server offers the X input extension in
// version 2.0 or later; there is nothing to prompt for. The answer cannot change while the
// connection lives, so it is asked once (the hot-corner check runs on every pointer event).
class XInputPermission : public AccessibilityPermission {
public:
    explicit XInputPermission(X11Connection& connection) : connection_(connection) {}
    [[nodiscard]] bool isTrusted(bool prompt) override;

private:
    [[nodiscard]] bool queryExtension() const;

    X11Connection& connection_;
    std::optional<bool> available_;
};

}  // namespace tb
