#pragma once

#include "base/Subscription.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace tb {

class ShortcutRecorderButton;
class ShortcutsPaneModel;

// The shortcuts pane: a recorder for each named global shortcut and one line for a refusal.
// Without a shortcut registry (no X11 session) the recorders are off and the pane says why.
class ShortcutsSettingsPane : public QWidget {
public:
    // `model` may be null when there is no registry.
    explicit ShortcutsSettingsPane(std::unique_ptr<ShortcutsPaneModel> model, QWidget* parent = nullptr);
    ~ShortcutsSettingsPane() override;

private:
    void refresh();

    std::unique_ptr<ShortcutsPaneModel> model_;
    std::vector<ShortcutRecorderButton*> recorders_;
    QLabel* problem_ = nullptr;
    QString typedProblem_;
    Subscription changes_;
};

}  // namespace tb
