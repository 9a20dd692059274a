#pragma once

#include "base/Result.h"
#include "base/Signal.h"
#include "base/Subscription.h"
#include "model/RudidiveItem.h"
#include "settings/SettingsAlerts.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tb {

class ConfigurationManager;
class NotificationCenter;
class RudidiveItemManager;

// The layout pane: the grid size chooser, which follows the store, and the two commands that
// replace the whole layout (reset to the default, import), each behind a confirmation, ending in
// a success or failure alert. After a success, and only then, "LauncherLayoutDidReset" is posted
// once, before the success alert, so the launcher is back on its first page when the person
// looks. Main thread only.
class LayoutPaneModel {
public:
    static constexpr const char* kLayoutDidReset = "LauncherLayoutDidReset";

    struct GridOption {
        int rows;
        int columns;
        QString title;  // "5 x 6"
    };
    // Rows 5…9, each with columns 6…9: "5 x 6", "5 x 7", … "9 x 9".
    [[nodiscard]] static const std::vector<GridOption>& gridOptions();

    LayoutPaneModel(ConfigurationManager& settings, std::shared_ptr<RudidiveItemManager> store,
                    NotificationCenter& notifications, SettingsAlerts& alerts);

    // The option matching the stored grid; none when the stored grid is not offered.
    [[nodiscard]] std::optional<int> selectedOption() const { return selected_; }
    Signal<> selectionChanged;

    // The pop-up's choice; an index outside the options does nothing.
    void chooseOption(int index);
    void resetLayout();
    void importLayout();

private:
    void followStore();

    ConfigurationManager& settings_;
    std::shared_ptr<RudidiveItemManager> store_;
    NotificationCenter& notifications_;
    SettingsAlerts& alerts_;
    std::optional<int> selected_;
    std::vector<Subscription> subscriptions_;
};

// Makes the layout in `path` the store's layout: a database in the legacy launcher format (read
// as `tilebloomctl import-db` reads it) or a layout file such as an export (checked as
// `tilebloomctl import` checks it). The installed applications are merged in and the result is
// saved. On failure nothing changes and the error names the file.
[[nodiscard]] std::optional<Error> importLayoutFile(RudidiveItemManager& store, const QString& path);
// The layout in `path` without applying it (the first half of the above).
[[nodiscard]] Result<RudidiveItem::List> readImportableLayout(const QString& path);

}  // namespace tb
