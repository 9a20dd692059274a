/*
 * Drives the settings window through its hooks. open makes the window and its first pane on the
 * first call. select makes panes on demand and switches between them. windowClosed schedules the
 * focus hand-back on the main queue, and a later open cancels it.
 */
#include "settings/SettingsWindowModel.h"

#include "settings/SettingsAnimations.h"

namespace tb {

SettingsWindowModel::SettingsWindowModel(Queue& mainQueue, Hooks hooks) : main_(mainQueue), hooks_(std::move(hooks)) {}

bool SettingsWindowModel::hasPane(SettingsSection section) const {
    return paneMade_[static_cast<std::size_t>(sectionIndex(section))];
}

void SettingsWindowModel::ensurePane(SettingsSection section) {
    // The flag is set before makePane runs, so each section is made at most once, even if that
    // hook is empty.
    auto& made = paneMade_[static_cast<std::size_t>(sectionIndex(section))];
    if (!made) {
        made = true;
        if (hooks_.makePane) {
            hooks_.makePane(section);
        }
    }
}

void SettingsWindowModel::open() {
    // Reopened before the hand-back ran: the settings keep the focus.
    focusHandBack_.cancel();
    if (!windowMade_) {
        windowMade_ = true;
        if (hooks_.makeWindow) {
            hooks_.makeWindow();
        }
        ensurePane(current_);
        if (hooks_.showPane) {
            hooks_.showPane(current_);
        }
    }
    shown_ = true;
    if (hooks_.showWindow) {
        hooks_.showWindow();
    }
}

void SettingsWindowModel::select(SettingsSection section) {
    // Before the first open, nothing is made or remembered. Choosing the section already shown
    // does nothing.
    if (!windowMade_ || (section == current_ && hasPane(section))) {
        return;
    }
    ensurePane(section);
    current_ = section;
    if (hooks_.showPane) {
        hooks_.showPane(section);
    }
}

void SettingsWindowModel::windowClosed() {
    // A second close with no open in between does not schedule a second hand-back.
    if (!shown_) {
        return;
    }
    shown_ = false;
    // The hand-back runs 0.1 s later, unless open cancels it first.
    focusHandBack_.schedule(main_, SettingsAnimations::kFocusHandBackDelay, [this] {
        if (hooks_.handBackFocus) {
            hooks_.handBackFocus();
        }
    });
}

QString SettingsWindowModel::stateLine() const {
    return QStringLiteral("settings=%1 pane=%2")
        .arg(shown_ ? QStringLiteral("shown") : QStringLiteral("hidden"),
             QString::fromLatin1(sectionInfo(current_).stateName));
}

}  // namespace tb
