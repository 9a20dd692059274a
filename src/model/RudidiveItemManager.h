#pragma once

#include "base/PendingWork.h"
#include "base/Result.h"
#include "base/Time.h"
#include "model/LayoutPersistence.h"
#include "model/RudidiveItem.h"
#include "platform/ApplicationSource.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tb {

class NotificationCenter;
class Scheduler;

// The layout store. Owns the one root list of the launcher and an index from item id to item.
// The layout changes only by replacing the whole root list (setRootPages); the store itself only
// reconciles it with the installed applications. It does not save on its own after a change:
// the launcher's view model schedules save() after each setRootPages.
//
// Construction: everything the store touches comes in through Environment, so the launcher
// passes the real layout file, the platform's application source and the system's database
// locations, while tests and `tilebloomctl simulate` pass an InMemoryLayoutPersistence and an
// EmptyApplicationSource:
//
//     auto store = RudidiveItemManager::create({scheduler, notifications,
//                                                std::make_shared<InMemoryLayoutPersistence>(),
//                                                std::make_shared<EmptyApplicationSource>()});
//     store->load();
//
// Threads: rootPages(), itemWithID(), byID(), setRootPages() from the main thread for readers
// that keep references; snapshot() and save() from any thread.
class RudidiveItemManager : public std::enable_shared_from_this<RudidiveItemManager> {
public:
    using DiscoveredApp = tb::DiscoveredApp;

    // Posted (with the store as its object) after every setRootPages, on the main queue.
    static constexpr const char* rootPagesDidChange = "LauncherRootPagesDidChange";
    // A rescan runs this long after the last request.
    static constexpr Duration rescanDelay = seconds(5.0);

    // Where the layout came from at start-up.
    static constexpr const char* fromSavedFile = "saved file";
    static constexpr const char* fromLegacyDatabase = "macOS native database + apps";
    static constexpr const char* fromDefaultDatabase = "database + apps";
    static constexpr const char* fromAppsOnly = "apps only";

    struct Environment {
        Scheduler& scheduler;
        NotificationCenter& notifications;
        std::shared_ptr<LayoutPersistence> layoutFile;
        std::shared_ptr<const ApplicationSource> applications;
        // The legacy launcher's database, if any; fails when it cannot be looked for.
        // Defaults to LegacyDatabaseLocator().locate().
        std::function<Result<std::optional<QString>>()> legacyDatabaseURL = {};
        // The default layout database among the resources. Defaults to defaultDatabasePath().
        std::function<std::optional<QString>()> defaultDatabaseURL = {};
        // Diagnostic lines meant for standard output ("RudidiveItemManager initialized from: …").
        std::function<void(const QString&)> print = {};
        // Warnings meant for standard error (a layout file kept aside, …).
        std::function<void(const QString&)> warn = {};
    };

    // The store with an empty layout; call load() to run the loading sequence.
    [[nodiscard]] static std::shared_ptr<RudidiveItemManager> create(Environment environment);

    RudidiveItemManager(const RudidiveItemManager&) = delete;
    RudidiveItemManager& operator=(const RudidiveItemManager&) = delete;
    ~RudidiveItemManager();

    // The loading sequence: the layout file, else the legacy database, else the default database,
    // else nothing; when the layout did not come from the file, the installed applications are
    // merged in and the result saved. A layout file that exists but cannot be decoded is kept
    // aside ("<file>.corrupt-<time>") before it is replaced. Prints the source and returns it.
    QString load();
    [[nodiscard]] const QString& initializationSource() const { return source_; }

    [[nodiscard]] const RudidiveItem::List& rootPages() const { return *current_; }
    [[nodiscard]] std::shared_ptr<const RudidiveItem::List> snapshot() const;
    // Every item of the tree by id; an id used twice gives the later item in depth-first order.
    [[nodiscard]] const QHash<QString, const RudidiveItem*>& byID() const { return byID_; }
    [[nodiscard]] const RudidiveItem* itemWithID(const QString& id) const;

    // Replaces the root list, rebuilds the index and posts rootPagesDidChange. Does not save.
    void setRootPages(RudidiveItem::List rootPages);

    // Writes the current root list to the layout file atomically; the error, if any.
    [[nodiscard]] std::optional<Error> save();

    // Takes in a change that someone else made to the layout file (an import, a reconcile, a
    // file-sync tool): a file that decodes to another layout replaces the root list through
    // setRootPages, as any change does. A file that does not decode is left as it is with a
    // warning, and kept aside before our next save replaces it. Our own saves are recognised by
    // their bytes and ignored. Main thread; returns whether the layout changed.
    bool reloadIfChangedOutside();

    // Rebuilds the layout from `database` (falling back to the default database when it fails)
    // or from the default database, merges the installed applications and saves. On failure the
    // layout and the layout file stay as they were.
    [[nodiscard]] std::optional<Error> resetLayout(std::optional<QString> database = std::nullopt);

    // (Re)starts the debounced rescan: rescanDelay after the last call the applications are
    // scanned on a utility queue and merged on the main queue. Main thread.
    void scheduleAppRescan();
    // While held, a rescan that finishes is kept (the latest one) instead of merged, and merged
    // when the hold ends: the launcher holds rescans while an item is carried, which is then on
    // no page and would be added again. Main thread.
    void setRescansHeld(bool held);

    [[nodiscard]] Result<std::optional<QString>> legacyDatabaseURL() const;
    [[nodiscard]] std::optional<QString> defaultDatabaseURL() const;
    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const;
    [[nodiscard]] ApplicationScan scan() const;

    // Reconciles the layout with `apps` and applies it through setRootPages. Applications whose
    // entries could not be read keep their items; each such entry is warned about once per run.
    void mergeDiscoveredApps(const std::vector<DiscoveredApp>& apps);
    void mergeDiscoveredApps(const ApplicationScan& scan);
    // The rescan's merge: like mergeDiscoveredApps, but a scan that found nothing leaves a layout
    // that holds applications alone (an unreadable folder must not empty the user's layout), and
    // a merge that changes nothing replaces nothing (the launcher would reload its pages for it).
    // Returns whether it merged.
    bool mergeRescannedApps(const std::vector<DiscoveredApp>& apps);
    bool mergeRescannedApps(const ApplicationScan& scan);

private:
    explicit RudidiveItemManager(Environment environment);

    void replace(RudidiveItem::List rootPages);
    void warnAboutUnreadable(const std::vector<UnreadableApp>& unreadable);

    Environment env_;
    QString source_;
    mutable std::mutex mutex_;  // guards current_ for snapshot() from other threads
    std::shared_ptr<const RudidiveItem::List> current_;
    QHash<QString, const RudidiveItem*> byID_;
    PendingWork rescan_;
    bool rescansHeld_ = false;
    std::optional<ApplicationScan> heldRescan_;
    QSet<QString> warnedEntries_;  // unreadable entries already warned about (the rescan repeats)

    // What we know of the layout file, to tell outside changes from our own saves (which run on a
    // utility queue, hence the lock).
    std::mutex saveMutex_;                       // one save at a time
    std::mutex fileMutex_;                       // guards the fields below
    std::optional<QByteArray> knownFileBytes_;   // as last read or written by us
    std::optional<QByteArray> savingFileBytes_;  // being written right now
    bool keepFileAsideBeforeSave_ = false;       // changed outside into something undecodable
};

}  // namespace tb
