#pragma once

#include "base/Subscription.h"
#include "platform/KeyCombination.h"
#include "platform/ShortcutRecorder.h"
#include "platform/ShortcutRegistry.h"

#include <QString>

#include <map>
#include <optional>

typedef union _XEvent XEvent;

namespace tb {

class DefaultsStore;
class X11Connection;

// Named global shortcuts on X11. Each name's recorded combination lives in the defaults store
// under "shortcuts.NAME" (text such as "Ctrl+Alt+space"); the combination is grabbed on the
// root window, with every variant of Caps Lock and Num Lock, and the name's handler runs once
// each time the key is released. Auto-repeat of a held key is made detectable, so holding it
// fires nothing until the release. Main thread only.
class X11ShortcutRegistry : public ShortcutRegistry, public ShortcutRecorder {
public:
    // Writes a line to standard error for each recorded value it cannot use.
    X11ShortcutRegistry(X11Connection& connection, DefaultsStore& defaults);
    ~X11ShortcutRegistry() override;

    void onKeyUp(const QString& name, std::function<void()> handler) override;

    // Records (or, with nothing, clears) the combination for a name and grabs it at once.
    // Fails when another program holds the combination; the recording is then left as it was.
    [[nodiscard]] std::optional<Error> setCombination(const QString& name,
                                                      const std::optional<KeyCombination>& combination) override;
    [[nodiscard]] std::optional<KeyCombination> combination(const QString& name) const override;
    [[nodiscard]] bool hasDetectableAutoRepeat() const { return detectableAutoRepeat_; }

private:
    struct Binding {
        std::function<void()> handler;
        std::optional<KeyCombination> combination;
        int keycode = 0;
        unsigned int modifiers = 0;
        bool pressed = false;
    };

    void reloadFromDefaults();
    std::optional<Error> grab(Binding& binding);
    void ungrab(Binding& binding);
    void handleEvent(XEvent& event);

    X11Connection& connection_;
    DefaultsStore& defaults_;
    std::map<QString, Binding> bindings_;
    Subscription listener_;
    Subscription externalChanges_;
    bool detectableAutoRepeat_ = false;
};

}  // namespace tb
