/*
 * Drives the layout pane. Two subscriptions keep selected_ in step with the stored rows and
 * columns, and chooseOption writes both values and lets the selection follow. Reset and import
 * each confirm first, ask the shared item store to do the work, and then report through alerts,
 * posting kLayoutDidReset before any success alert. Import from a chosen file goes through
 * importLayoutFile, which reads and checks the file with readImportableLayout, installs its pages,
 * merges the scanned apps and saves.
 */
#include "settings/LayoutPaneModel.h"

#include "base/NotificationCenter.h"
#include "base/Text.h"
#include "config/ConfigurationManager.h"
#include "model/LayoutFileCodec.h"
#include "model/LegacyDatabaseImporter.h"
#include "model/RudidiveItemManager.h"
#include "platform/SafeFile.h"

namespace tb {

const std::vector<LayoutPaneModel::GridOption>& LayoutPaneModel::gridOptions() {
    static const std::vector<GridOption> options = [] {
        std::vector<GridOption> list;
        // Rows are the outer loop and columns the inner, so rows r and columns c sit at index (r −
        // 5) × 4 + (c − 6); 7 x 8 is item 10 of 20.
        for (int rows = 5; rows <= 9; ++rows) {
            for (int columns = 6; columns <= 9; ++columns) {
                list.push_back({rows, columns, QStringLiteral("%1 x %2").arg(rows).arg(columns)});
            }
        }
        return list;
    }();
    return options;
}

LayoutPaneModel::LayoutPaneModel(ConfigurationManager& settings, std::shared_ptr<RudidiveItemManager> store,
                                 NotificationCenter& notifications, SettingsAlerts& alerts)
    : settings_(settings), store_(std::move(store)), notifications_(notifications), alerts_(alerts) {
    // Both the rows and the columns setting call the same matcher, which reads both current
    // values.
    subscriptions_.push_back(settings_.rows.subscribe([this](const double&) { followStore(); }));
    subscriptions_.push_back(settings_.columns.subscribe([this](const double&) { followStore(); }));
}

void LayoutPaneModel::followStore() {
    std::optional<int> match;
    const auto& options = gridOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        // A stored grid outside 5…9 by 6…9, such as 4 x 6, finds no match, and selected_ becomes
        // none.
        if (options[i].rows == settings_.rows.get() && options[i].columns == settings_.columns.get()) {
            match = static_cast<int>(i);
            break;
        }
    }
    // selectionChanged fires only when the matched index actually changes.
    if (match != selected_) {
        selected_ = match;
        selectionChanged.notify();
    }
}

void LayoutPaneModel::chooseOption(int index) {
    const auto& options = gridOptions();
    if (index < 0 || index >= static_cast<int>(options.size())) {
        return;
    }
    const GridOption& option = options[static_cast<std::size_t>(index)];
    settings_.rows.set(option.rows);
    settings_.columns.set(option.columns);
}

void LayoutPaneModel::resetLayout() {
    if (!alerts_.confirm({uiText("Reset Layout"), uiText("This will reset all app layouts and positions. Continue?"),
                          uiText("Reset")})) {
        return;
    }
    // Passing no database path asks for the default layout; a returned error ends the command with
    // a failure alert and no notification.
    if (const auto error = store_->resetLayout(std::nullopt)) {
        alerts_.critical({uiText("Reset Failed"), error->message, {}});
        return;
    }
    notifications_.post(kLayoutDidReset);
    alerts_.inform({uiText("Reset Successful"), uiText("Layout has been reinitialized"), {}});
}

void LayoutPaneModel::importLayout() {
    if (!alerts_.confirm({uiText("Import Layout"),
                          uiText("This will import layout from the system launcher database and overwrite current "
                                 "layout. Continue?"),
                          uiText("Import")})) {
        return;
    }
    std::optional<Error> failure;
    QString success = uiText("Layout imported from system");
    const auto located = store_->legacyDatabaseURL();
    // There are three outcomes: locating fails, a database is found and imported in place, or none
    // exists and the person picks a file.
    if (!located) {
        failure = located.error();
    } else if (located.value()) {
        failure = store_->resetLayout(located.value());
    } else {
        // Nothing where the old launcher kept its database: the person may point at a copy of one,
        // or at a layout exported from Tilebloom.
        const std::optional<QString> chosen = alerts_.chooseImportFile();
        if (!chosen) {
            // Cancelling the file chooser ends the command silently, with neither a failure nor a
            // success alert.
            return;
        }
        failure = importLayoutFile(*store_, *chosen);
        success = uiText("Layout imported from the chosen file");
    }
    if (failure) {
        alerts_.critical({uiText("Import Failed"), failure->message, {}});
        return;
    }
    notifications_.post(kLayoutDidReset);
    alerts_.inform({uiText("Import Successful"), success, {}});
}

Result<RudidiveItem::List> readImportableLayout(const QString& path) {
    const safe_file::ReadOutcome read = safe_file::read(path, safe_file::kDocumentSizeLimit);
    if (!read) {
        // A missing file gets a fixed message, while other read problems pass their own text
        // through.
        if (read.problem == safe_file::ReadProblem::missing) {
            return Error{QStringLiteral("Database file not found")};
        }
        return Error{read.error};
    }
    // A database announces itself in its first bytes; anything else must be a layout file.
    if (read.bytes.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        return LegacyDatabaseImporter::importAsResult(path);
    }
    auto decoded = LayoutFileCodec::decode(read.bytes);
    if (!decoded) {
        // The decoder's message is prefixed with the path, so the alert names the file.
        return Error{QStringLiteral("%1: %2").arg(path, decoded.error().message)};
    }
    return decoded;
}

std::optional<Error> importLayoutFile(RudidiveItemManager& store, const QString& path) {
    auto layout = readImportableLayout(path);
    if (!layout) {
        return layout.error();
    }
    // The file's pages replace the root pages and the scanned apps are then merged in; the save's
    // error, if there is one, becomes the result.
    store.setRootPages(std::move(layout).value());
    store.mergeDiscoveredApps(store.scan());
    return store.save();
}

}  // namespace tb
