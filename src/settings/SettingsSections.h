#pragma once

#include <QString>

#include <array>

namespace tb {

// The settings window's sections, in the order the sidebar lists them.
enum class SettingsSection { general, layout, keyboardShortcuts, about };

struct SettingsSectionInfo {
    SettingsSection section;
    const char* title;     // English text, shown through uiText()
    const char* iconName;  // which drawn icon the sidebar shows
    const char* stateName; // the word for it in `tilebloom --state`
};

[[nodiscard]] const std::array<SettingsSectionInfo, 4>& settingsSections();
[[nodiscard]] const SettingsSectionInfo& sectionInfo(SettingsSection section);
[[nodiscard]] int sectionIndex(SettingsSection section);

}  // namespace tb
