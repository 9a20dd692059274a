/*
 * Maps each shortcut name to a Binding holding its handler, combination, grabbed keycode, modifier
 * mask and pressed flag. Combinations are read from the defaults store when a handler is
 * registered and whenever the store reports an external change. A reload re-grabs only the
 * bindings that changed or that never got a grab. Each grab covers four lock variants on the root
 * window, and BadAccess errors are caught by a temporary error handler. The connection's listener
 * marks a binding pressed on a matching press and runs its handler on the matching release.
 */
#include "platform/linux/X11ShortcutRegistry.h"

#include "platform/DefaultsStore.h"
#include "platform/linux/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <cstdio>

namespace tb {
namespace {

// Key state is masked with these four before comparing, so button and lock bits are ignored.
constexpr unsigned int kRelevantModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
// Caps Lock and Num Lock (Mod2 on every common layout) change the state but not the shortcut.
constexpr std::array<unsigned int, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Xlib error handlers are plain functions, so the result is kept at file scope and reset before
// each grab.
bool grabFailed = false;
int recordGrabError(Display*, XErrorEvent* error) {
    // Only BadAccess, which means another client holds the grab, counts as a failure; other errors
    // are swallowed.
    if (error->error_code == BadAccess) {
        grabFailed = true;
    }
    return 0;
}

// For example, control|alt gives ControlMask|Mod1Mask.
unsigned int xModifiers(int modifiers) {
    unsigned int mask = 0;
    mask |= (modifiers & KeyCombination::shift) ? ShiftMask : 0;
    mask |= (modifiers & KeyCombination::control) ? ControlMask : 0;
    mask |= (modifiers & KeyCombination::alt) ? Mod1Mask : 0;
    mask |= (modifiers & KeyCombination::super) ? Mod4Mask : 0;
    return mask;
}

void warn(const QString& message) {
    std::fprintf(stderr, "shortcuts: %s\n", message.toUtf8().constData());
}

}  // namespace

X11ShortcutRegistry::X11ShortcutRegistry(X11Connection& connection, DefaultsStore& defaults)
    : connection_(connection), defaults_(defaults) {
    Bool supported = False;
    // Both the call's result and `supported` must be true before release events are trusted to
    // mark real key-ups.
    detectableAutoRepeat_ = XkbSetDetectableAutoRepeat(connection_.display(), True, &supported) && supported;
    listener_ = connection_.addListener([this](XEvent& event) { handleEvent(event); });
    externalChanges_ = defaults_.observeExternalChanges([this] { reloadFromDefaults(); });
}

X11ShortcutRegistry::~X11ShortcutRegistry() {
    for (auto& [name, binding] : bindings_) {
        ungrab(binding);
    }
    // The connection may outlive this object, so the ungrab requests are sent now.
    XFlush(connection_.display());
}

void X11ShortcutRegistry::onKeyUp(const QString& name, std::function<void()> handler) {
    // operator[] creates the binding when the name is new; the reload then grabs it together with
    // every other binding.
    Binding& binding = bindings_[name];
    binding.handler = std::move(handler);
    reloadFromDefaults();
}

std::optional<KeyCombination> X11ShortcutRegistry::combination(const QString& name) const {
    // An unparsable recorded value reads as no combination here, without the warning that
    // reloadFromDefaults prints.
    const QString text = defaults_.value(shortcutDefaultsKey(name)).toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    auto parsed = KeyCombination::parse(text);
    return parsed ? std::optional<KeyCombination>(parsed.value()) : std::nullopt;
}

std::optional<Error> X11ShortcutRegistry::setCombination(const QString& name,
                                                         const std::optional<KeyCombination>& combination) {
    Binding& binding = bindings_[name];
    ungrab(binding);
    const std::optional<KeyCombination> previous = binding.combination;
    binding.combination = combination;
    // On failure the previous combination is restored and re-grabbed, so the old shortcut keeps
    // working; the store is written only on success.
    if (auto error = grab(binding)) {
        binding.combination = previous;
        (void)grab(binding);
        return error;
    }
    defaults_.setValue(shortcutDefaultsKey(name), combination ? combination->toString() : QString());
    return std::nullopt;
}

void X11ShortcutRegistry::reloadFromDefaults() {
    for (auto& [name, binding] : bindings_) {
        const QString text = defaults_.value(shortcutDefaultsKey(name)).toString();
        std::optional<KeyCombination> wanted;
        if (!text.isEmpty()) {
            auto parsed = KeyCombination::parse(text);
            if (parsed) {
                wanted = parsed.value();
            } else {
                warn(QStringLiteral("%1: %2").arg(name, parsed.error().message));
            }
        }
        // A combination that is set but whose grab failed earlier has keycode 0, so it is tried
        // again on every reload.
        if (wanted == binding.combination && (binding.keycode != 0 || !wanted)) {
            continue;
        }
        ungrab(binding);
        binding.combination = wanted;
        if (auto error = grab(binding)) {
            warn(QStringLiteral("%1: %2").arg(name, error->message));
        }
    }
}

std::optional<Error> X11ShortcutRegistry::grab(Binding& binding) {
    // Reset first, so an empty or failed combination leaves the binding ungrabbed and unpressed.
    binding.keycode = 0;
    binding.pressed = false;
    if (!binding.combination) {
        return std::nullopt;
    }
    Display* display = connection_.display();
    // The key text is looked up as a keysym name, such as "space". An unknown name, or a key
    // missing from the keymap, gives keycode 0.
    const KeySym keysym = XStringToKeysym(binding.combination->key.toLatin1().constData());
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        return Error{QStringLiteral("%1: no key on this keyboard").arg(binding.combination->toString())};
    }
    const unsigned int modifiers = xModifiers(binding.combination->modifiers);
    // The first sync routes errors from earlier requests to the previous handler. The second makes
    // the errors of all four grabs arrive while the recorder is installed.
    XSync(display, False);
    grabFailed = false;
    auto* previousHandler = XSetErrorHandler(recordGrabError);
    for (unsigned int variant : kLockVariants) {
        XGrabKey(display, keycode, modifiers | variant, connection_.rootWindow(), False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    // Stored before checking, so ungrab can release whichever variants did succeed.
    binding.keycode = keycode;
    binding.modifiers = modifiers;
    if (grabFailed) {
        ungrab(binding);
        return Error{QStringLiteral("%1 is taken by another program").arg(binding.combination->toString())};
    }
    return std::nullopt;
}

void X11ShortcutRegistry::ungrab(Binding& binding) {
    if (binding.keycode == 0) {
        return;
    }
    for (unsigned int variant : kLockVariants) {
        XUngrabKey(connection_.display(), binding.keycode, binding.modifiers | variant, connection_.rootWindow());
    }
    binding.keycode = 0;
    binding.pressed = false;
}

void X11ShortcutRegistry::handleEvent(XEvent& event) {
    if (event.type != KeyPress && event.type != KeyRelease) {
        return;
    }
    const XKeyEvent& key = event.xkey;
    // XPeekEvent blocks when the queue is empty, so it is only called when events are already
    // pending.
    if (event.type == KeyRelease && !detectableAutoRepeat_ && XPending(connection_.display()) > 0) {
        // Without detectable auto-repeat a held key sends release and press pairs with the
        // same time: such a release is a repeat, not the user letting go.
        XEvent next;
        XPeekEvent(connection_.display(), &next);
        if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time) {
            return;
        }
    }
    for (auto& [name, binding] : bindings_) {
        if (binding.keycode == 0 || key.keycode != static_cast<unsigned int>(binding.keycode)) {
            continue;
        }
        if (event.type == KeyPress) {
            // Only an exact match counts. For example, Ctrl+Alt+CapsLock satisfies a Ctrl+Alt
            // binding, but Ctrl+Alt+Shift does not.
            if ((key.state & kRelevantModifiers) == binding.modifiers) {
                binding.pressed = true;
            }
        } else if (binding.pressed) {
            binding.pressed = false;
            if (binding.handler) {
                binding.handler();
            }
        }
    }
}

}  // namespace tb
