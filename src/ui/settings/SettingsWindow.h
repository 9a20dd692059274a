#pragma once

#include "settings/GeneralPaneModel.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tb {

class ConfigurationManager;
class LoginItem;
class NotificationCenter;
class Queue;
class RudidiveItemManager;
class ShortcutRecorder;

// The settings window: a sidebar of the four sections and the chosen section's pane. One window
// for the whole run; closing only hides it. Its logic is SettingsWindowModel's.
class SettingsWindow {
public:
    struct Environment {
        ConfigurationManager& settings;
        std::shared_ptr<RudidiveItemManager> layout;
        NotificationCenter& notifications;
        LoginItem& loginItem;
        ShortcutRecorder* shortcuts = nullptr;  // none without an X11 session
        Queue& mainQueue;
        GeneralPaneModel::PermissionChecks permissions;
        QIcon applicationIcon;
        // The application used before gets the focus back (after the window closed).
        std::function<void()> handBackFocus;
        // Brings the window to the front and gives it the focus, past focus-stealing prevention.
        std::function<void(QWidget*)> activate;
        std::function<void(const QString&)> openUrl;
    };

    explicit SettingsWindow(Environment environment);
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Shows the window in front with the pane that was last on show.
    void open();
    // "settings=hidden|shown pane=general|layout|shortcuts|about"
    [[nodiscard]] QString stateLine() const;
    // True when the settings window (or one of its dialogs) has the focus.
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] QWidget* widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
