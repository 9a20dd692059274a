#pragma once

#include "base/Signal.h"
#include "platform/KeyCombination.h"

#include <QString>

#include <optional>
#include <vector>

namespace tb {

class ShortcutRecorder;

// The shortcuts pane: one row per named global shortcut, showing its recorded combination,
// recording a new one or clearing it through the shortcut registry. A combination that cannot
// be taken (another row has it, another program grabbed it) leaves the recording as it was and
// is reported in one line. Main thread only.
class ShortcutsPaneModel {
public:
    struct Row {
        QString name;       // the registry's name
        const char* title;  // English text
    };
    [[nodiscard]] static const std::vector<Row>& rows();

    explicit ShortcutsPaneModel(ShortcutRecorder& recorder) : recorder_(recorder) {}

    // The recorded combination as shown ("Ctrl+Alt+space"); empty when none.
    [[nodiscard]] QString shownCombination(const QString& name) const;
    // Records `combination` for `name`; false (and problem() says why) when it was not taken.
    bool record(const QString& name, const KeyCombination& combination);
    void clear(const QString& name);
    // The last refusal, one line; empty after a recording that worked.
    [[nodiscard]] const QString& problem() const { return problem_; }

    // After every recording, clearing or refusal.
    Signal<> changed;

private:
    ShortcutRecorder& recorder_;
    QString problem_;
};

// The combination a key press makes (Qt's key code and modifier flags), named as the shortcut
// registry names keys; none for a press of a modifier alone or a key it cannot name, or an error
// for a combination no shortcut may use (a plain typing key).
struct RecordedKey {
    std::optional<KeyCombination> combination;
    QString problem;
};
[[nodiscard]] RecordedKey keyCombinationForPress(int qtKey, int qtModifiers);

}  // namespace tb
