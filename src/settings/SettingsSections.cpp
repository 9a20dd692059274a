/*
 * Holds the fixed table of the four settings sections and finds an entry by the enum's numeric
 * value, so the table's rows must stay in the enum's declaration order.
 */
#include "settings/SettingsSections.h"

namespace tb {

const std::array<SettingsSectionInfo, 4>& settingsSections() {
    static const std::array<SettingsSectionInfo, 4> sections{{
        {SettingsSection::general, "General", "gear", "general"},
        {SettingsSection::layout, "Layout", "grid", "layout"},
        {SettingsSection::keyboardShortcuts, "Shortcuts", "command", "shortcuts"},
        {SettingsSection::about, "About", "info", "about"},
    }};
    return sections;
}

int sectionIndex(SettingsSection section) { return static_cast<int>(section); }

const SettingsSectionInfo& sectionInfo(SettingsSection section) {
    // For example, SettingsSection::about has the value 3 and reads the fourth row.
    return settingsSections()[static_cast<std::size_t>(sectionIndex(section))];
}

}  // namespace tb
