#pragma once

#include "base/PendingWork.h"
#include "base/Queue.h"
#include "settings/SettingsSections.h"

#include <QString>

#include <array>
#include <functional>

namespace tb {

// The settings window's logic: one window for the whole run; each pane is made the first time
// its section is chosen and kept, so it keeps its state; reopening shows the pane that was on
// show at closing; 0.1 s after the window closes the focus goes back to the application used
// before (through `handBackFocus`). The window draws and forwards; main thread only.
class SettingsWindowModel {
public:
    struct Hooks {
        std::function<void()> makeWindow;                    // once, on the first open
        std::function<void(SettingsSection)> makePane;       // once per section
        std::function<void(SettingsSection)> showPane;       // puts that pane in the content area
        std::function<void()> showWindow;                    // show, raise, make key
        std::function<void()> handBackFocus;
    };

    SettingsWindowModel(Queue& mainQueue, Hooks hooks);

    // Shows the window (making it on the first call) with the pane that was last on show.
    void open();
    // A section chosen in the sidebar.
    void select(SettingsSection section);
    // The window was closed (it is only hidden; the panes stay).
    void windowClosed();

    [[nodiscard]] bool isShown() const { return shown_; }
    [[nodiscard]] bool hasWindow() const { return windowMade_; }
    [[nodiscard]] SettingsSection currentSection() const { return current_; }
    [[nodiscard]] bool hasPane(SettingsSection section) const;
    // "settings=hidden|shown pane=general|layout|shortcuts|about"
    [[nodiscard]] QString stateLine() const;

private:
    void ensurePane(SettingsSection section);

    Queue& main_;
    Hooks hooks_;
    bool windowMade_ = false;
    bool shown_ = false;
    SettingsSection current_ = SettingsSection::general;
    std::array<bool, 4> paneMade_{};
    PendingWork focusHandBack_;
};

}  // namespace tb
