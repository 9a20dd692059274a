#pragma once

#include <QString>

#include <optional>

namespace tb {

// A modal message of the settings window: a short message, a longer text below it and, for a
// question, the button that says yes (the other one is "Cancel").
struct SettingsAlert {
    QString message;
    QString informativeText;
    QString confirmButton;

    friend bool operator==(const SettingsAlert&, const SettingsAlert&) = default;
};

// The modal alerts and the file chooser the panes use; the window implements them with message
// boxes and a file dialog, tests answer them. Each call returns once the person has answered.
class SettingsAlerts {
public:
    virtual ~SettingsAlerts() = default;
    // A warning with two buttons; true when the confirming button was chosen.
    [[nodiscard]] virtual bool confirm(const SettingsAlert& alert) = 0;
    virtual void inform(const SettingsAlert& alert) = 0;
    virtual void critical(const SettingsAlert& alert) = 0;
    // A file to import a layout from; none when the person cancelled.
    [[nodiscard]] virtual std::optional<QString> chooseImportFile() = 0;
};

}  // namespace tb
