#pragma once

#include <QString>

#include <functional>

namespace tb {

// The registry of named global keyboard shortcuts. The user records a key combination for a
// name (stored by the registry under a key of its own in the defaults store); a registered
// handler runs once each time that combination is released, on whatever thread the backend
// delivers it.
class ShortcutRegistry {
public:
    virtual ~ShortcutRegistry() = default;
    virtual void onKeyUp(const QString& name, std::function<void()> handler) = 0;
};

}  // namespace tb
