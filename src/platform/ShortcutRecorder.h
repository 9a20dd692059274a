#pragma once

#include "base/Result.h"
#include "platform/KeyCombination.h"

#include <QString>

#include <optional>

namespace tb {

// Reading and recording the key combination of a named global shortcut (the shortcut settings
// use it). The registry that grabs the shortcuts implements it. Main thread only.
class ShortcutRecorder {
public:
    virtual ~ShortcutRecorder() = default;
    [[nodiscard]] virtual std::optional<KeyCombination> combination(const QString& name) const = 0;
    // Records (or, with nothing, clears) the combination and takes it at once; an error when the
    // combination cannot be taken, leaving the recording as it was.
    [[nodiscard]] virtual std::optional<Error> setCombination(const QString& name,
                                                              const std::optional<KeyCombination>& combination) = 0;
};

}  // namespace tb
