/*
 * Keeps the launcher's layout as an immutable root list held by a shared pointer, with an index
 * from id to item, and keeps it in step with the layout file, the legacy and default databases and
 * the scanned applications. load() takes the first source that yields a layout and installs it
 * through replace(). When that source is not the saved file, load() also merges the scanned
 * applications and saves. Later changes go through setRootPages(), which replaces the list and
 * posts a notification. save() and reloadIfChangedOutside() share the byte records guarded by
 * fileMutex_, so a file written by our own save is not taken for an outside change. Rescans run
 * after a delay on a utility queue and merge on the main queue, or wait there while rescans are
 * held.
 */
#include "model/RudidiveItemManager.h"

#include "base/NotificationCenter.h"
#include "base/Queue.h"
#include "base/Scheduler.h"
#include "model/LayoutFileCodec.h"
#include "model/LayoutMerge.h"
#include "model/LayoutTree.h"
#include "model/LegacyDatabaseImporter.h"
#include "model/LegacyDatabaseLocator.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace tb {

namespace {

// Writes one line and flushes it at once, so the output shows up right away even when the stream
// is buffered.
void printLine(FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// `message` with the file it is about in front, unless it already starts with it.
QString namingFile(const QString& message, const QString& path) {
    // For path "/a/db", the message "/a/db: bad header" is returned as it is, and "bad header"
    // becomes "/a/db: bad header".
    if (message.startsWith(path + QLatin1Char(':')))
        return message;
    return QStringLiteral("%1: %2").arg(path, message);
}

QString standardized(const QString& path) {
    // Makes the path absolute against the working directory, then removes "." and ".." parts and
    // doubled separators. With the working directory "/work", "./db" and "/work/x/../db" both
    // become "/work/db". Symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

std::shared_ptr<RudidiveItemManager> RudidiveItemManager::create(Environment environment) {
    // The constructor is private, so std::make_shared cannot reach it. The store must live in a
    // shared_ptr because scheduleAppRescan() relies on weak_from_this().
    return std::shared_ptr<RudidiveItemManager>(new RudidiveItemManager(std::move(environment)));
}

RudidiveItemManager::RudidiveItemManager(Environment environment)
    : env_(std::move(environment)), current_(std::make_shared<const RudidiveItem::List>()) {
    // Each hook left unset gets its default here; the rest of the class calls the hooks without
    // checking them.
    if (!env_.legacyDatabaseURL)
        env_.legacyDatabaseURL = [] { return LegacyDatabaseLocator().locate(); };
    if (!env_.defaultDatabaseURL)
        env_.defaultDatabaseURL = [] { return defaultDatabasePath(); };
    if (!env_.print)
        env_.print = [](const QString& line) { printLine(stdout, line); };
    if (!env_.warn)
        env_.warn = [](const QString& line) { printLine(stderr, line); };
    if (!env_.applications)
        env_.applications = std::make_shared<EmptyApplicationSource>();
}

RudidiveItemManager::~RudidiveItemManager() = default;

QString RudidiveItemManager::load() {
    std::optional<RudidiveItem::List> loaded;
    // Becomes false only when an undecodable file could not be kept aside; the layout is then
    // still built, but it is not saved over that file.
    bool mayReplaceFile = true;
    QString source;

    // The file is the user's work: one that exists but cannot be read or decoded is kept aside
    // before the fallback's save replaces it.
    auto keepAside = [&](const QString& suffix, const QString& reason) {
        // Returns true only when the persistence reports the new name the file was kept under.
        if (const std::optional<QString> aside = env_.layoutFile->keepAside(suffix)) {
            env_.warn(QStringLiteral("The layout file could not be read (%1); it was kept as %2.").arg(reason, *aside));
            return true;
        }
        return false;
    };
    if (const std::optional<QByteArray> bytes = env_.layoutFile->read()) {
        auto decoded = LayoutFileCodec::decode(*bytes);
        if (decoded) {
            loaded = std::move(decoded).value();
            source = QString::fromLatin1(fromSavedFile);
            // Recording the bytes just read lets reloadIfChangedOutside() ignore this file until
            // its contents differ.
            std::lock_guard lock(fileMutex_);
            knownFileBytes_ = *bytes;
        } else if (!keepAside(QStringLiteral("corrupt"), decoded.error().message)) {
            mayReplaceFile = false;
            env_.warn(QStringLiteral("The layout file could not be read (%1) nor kept aside; it is left as it is.")
                          .arg(decoded.error().message));
        }
    } else {
        // Usually there is simply no file yet, and then there is nothing to keep.
        const QString problem = env_.layoutFile->readProblem();
        // An empty readProblem() gets a generic reason, so the warning never shows an empty
        // reason.
        keepAside(QStringLiteral("unreadable"), problem.isEmpty() ? QStringLiteral("it cannot be opened") : problem);
    }
    if (!loaded) {
        const auto legacy = legacyDatabaseURL();
        // The result has two layers: a failed lookup and a lookup that found no database both fall
        // through silently to the next source.
        if (legacy && legacy.value()) {
            auto imported = LegacyDatabaseImporter::importAsResult(*legacy.value());
            if (imported) {
                loaded = std::move(imported).value();
                source = QString::fromLatin1(fromLegacyDatabase);
            } else {
                // Only a failed import is reported; namingFile() puts the database path in front
                // of the message unless the message already starts with it.
                env_.warn(
                    QStringLiteral("The legacy launcher database could not be imported (%1); the next source is used.")
                        .arg(namingFile(imported.error().message, *legacy.value())));
            }
        }
    }
    if (!loaded) {
        // A missing or failing default database is not reported; the code falls through to an
        // empty layout.
        if (const auto fallback = defaultDatabaseURL()) {
            auto imported = LegacyDatabaseImporter::importAsResult(*fallback);
            if (imported) {
                loaded = std::move(imported).value();
                source = QString::fromLatin1(fromDefaultDatabase);
            }
        }
    }
    if (!loaded) {
        loaded.emplace();
        source = QString::fromLatin1(fromAppsOnly);
    }

    // Uses replace() rather than setRootPages(), so a layout from the saved file posts no
    // rootPagesDidChange. For the other sources, the merge below posts one.
    replace(std::move(*loaded));
    source_ = source;
    // Only a layout that did not come from the saved file is reconciled with the applications and
    // saved here.
    if (source != QLatin1String(fromSavedFile)) {
        mergeDiscoveredApps(scan());
        if (mayReplaceFile) {
            // A failed save is only warned about; load() still reports the source it used.
            if (auto error = save())
                env_.warn(QStringLiteral("The new layout could not be saved: %1").arg(error->message));
        }
    }
    env_.print(QStringLiteral("RudidiveItemManager initialized from: ") + source);
    return source;
}

std::shared_ptr<const RudidiveItem::List> RudidiveItemManager::snapshot() const {
    // Returns the shared pointer under the lock, so another thread keeps the list alive even after
    // the main thread replaces it.
    std::lock_guard lock(mutex_);
    return current_;
}

const RudidiveItem* RudidiveItemManager::itemWithID(const QString& id) const {
    // Returns nullptr for an unknown id. The pointer points into the list owned by current_, which
    // may be freed at the next replace unless a snapshot still holds it.
    return byID_.value(id, nullptr);
}

void RudidiveItemManager::replace(RudidiveItem::List rootPages) {
    auto list = std::make_shared<const RudidiveItem::List>(std::move(rootPages));
    // The index: depth-first through the children, later occurrences replacing earlier ones.
    // The walk runs twice, first counting, so the table is sized once instead of growing.
    qsizetype count = 0;
    // The list is already inside its shared_ptr, so the item addresses taken below stay stable
    // when the pointer is moved into current_.
    layout::visitDepthFirst(*list, [&count](const RudidiveItem&) {
        ++count;
        return true;
    });
    QHash<QString, const RudidiveItem*> index;
    index.reserve(count);
    // insert() overwrites, so when an id appears twice, the item visited later wins.
    layout::visitDepthFirst(*list, [&index](const RudidiveItem& item) {
        index.insert(item.id(), &item);
        return true;
    });
    // The list and the index are built outside the lock, so snapshot() only waits for the swap.
    std::lock_guard lock(mutex_);
    current_ = std::move(list);
    byID_ = std::move(index);
}

void RudidiveItemManager::setRootPages(RudidiveItem::List rootPages) {
    replace(std::move(rootPages));
    // Delivered synchronously on the main queue, else asynchronously there.
    env_.notifications.post(Notification{rootPagesDidChange, this});
}

std::optional<Error> RudidiveItemManager::save() {
    // Serialises whole saves, so two saves cannot overwrite each other's record in
    // savingFileBytes_.
    std::lock_guard saving(saveMutex_);
    // Encoding a snapshot lets save() run off the main thread while the main thread replaces the
    // list.
    const auto list = snapshot();
    const QByteArray bytes = LayoutFileCodec::encode(*list);
    {
        std::lock_guard lock(fileMutex_);
        // This flag is set by reloadIfChangedOutside() when the file changed into something
        // undecodable.
        if (keepFileAsideBeforeSave_) {
            // Someone else's file that we could not read is not ours to destroy.
            const std::optional<QString> aside = env_.layoutFile->keepAside(QStringLiteral("corrupt"));
            // Refuses to save only when keeping the file aside failed and the file still exists.
            // In that case the flag stays set, so the next save tries again.
            if (!aside && QFileInfo::exists(env_.layoutFile->location()))
                return Error{QStringLiteral("The layout file %1 was changed into something that cannot be read, and "
                                            "it cannot be kept aside; the layout is not saved over it.")
                                 .arg(env_.layoutFile->location())};
            if (aside)
                env_.warn(QStringLiteral("The layout file that could not be read was kept as %1.").arg(*aside));
            keepFileAsideBeforeSave_ = false;
        }
        // Recorded before writing, so a reload that reads the half-finished or finished file
        // during the write recognises the bytes as ours.
        savingFileBytes_ = bytes;
    }
    // The write runs outside fileMutex_, so reload checks are not blocked by disk I/O.
    std::optional<Error> error = env_.layoutFile->write(bytes);
    std::lock_guard lock(fileMutex_);
    savingFileBytes_.reset();
    // Only a successful write becomes the known contents; after a failure, the previously known
    // bytes still stand.
    if (!error)
        knownFileBytes_ = bytes;
    return error;
}

bool RudidiveItemManager::reloadIfChangedOutside() {
    const std::optional<QByteArray> bytes = env_.layoutFile->read();
    if (!bytes)
        return false;  // a vanished file keeps the layout in use; the next save writes it back
    {
        std::lock_guard lock(fileMutex_);
        // Bytes equal to the last read or write, or to a save in progress, are not treated as a
        // change.
        if (bytes == knownFileBytes_ || bytes == savingFileBytes_)
            return false;
        // Recorded before decoding, so an undecodable file is warned about once: a second call
        // with the same bytes returns above.
        knownFileBytes_ = bytes;
    }
    auto decoded = LayoutFileCodec::decode(*bytes);
    {
        std::lock_guard lock(fileMutex_);
        // Set or cleared here, so a later file that decodes again cancels the pending keep-aside.
        keepFileAsideBeforeSave_ = !decoded;
    }
    if (!decoded) {
        env_.warn(QStringLiteral("The layout file was changed into something that cannot be read (%1); the layout "
                                 "in use is kept, and the file will be kept aside before the next save.")
                      .arg(decoded.error().message));
        return false;
    }
    // A file that decodes to the layout already in use, for example the same layout written again,
    // posts no notification.
    if (decoded.value() == rootPages())
        return false;
    setRootPages(std::move(decoded).value());
    return true;
}

Result<std::optional<QString>> RudidiveItemManager::legacyDatabaseURL() const {
    return env_.legacyDatabaseURL();
}

std::optional<QString> RudidiveItemManager::defaultDatabaseURL() const {
    return env_.defaultDatabaseURL();
}

std::vector<DiscoveredApp> RudidiveItemManager::scanApplications() const {
    return env_.applications->scanApplications();
}

ApplicationScan RudidiveItemManager::scan() const {
    return env_.applications->scan();
}

void RudidiveItemManager::mergeDiscoveredApps(const std::vector<DiscoveredApp>& apps) {
    // Wraps the list with no unreadable entries, so every missing application counts as gone.
    mergeDiscoveredApps(ApplicationScan{apps, {}});
}

void RudidiveItemManager::mergeDiscoveredApps(const ApplicationScan& scan) {
    warnAboutUnreadable(scan.unreadable);
    QSet<QString> stillInstalled;
    // The bundle ids of unreadable entries are passed to LayoutMerge::merge as still installed.
    for (const UnreadableApp& app : scan.unreadable) stillInstalled.insert(app.bundleID);
    setRootPages(LayoutMerge::merge(rootPages(), scan.apps, stillInstalled));
}

bool RudidiveItemManager::mergeRescannedApps(const std::vector<DiscoveredApp>& apps) {
    return mergeRescannedApps(ApplicationScan{apps, {}});
}

bool RudidiveItemManager::mergeRescannedApps(const ApplicationScan& scan) {
    // An empty scan over a layout that holds applications is skipped but still warns about
    // unreadable entries. If the layout holds no applications, an empty scan goes on to merge.
    if (scan.apps.empty() && LayoutMerge::containsApps(rootPages())) {
        warnAboutUnreadable(scan.unreadable);
        return false;
    }
    warnAboutUnreadable(scan.unreadable);
    QSet<QString> stillInstalled;
    for (const UnreadableApp& app : scan.unreadable) stillInstalled.insert(app.bundleID);
    RudidiveItem::List merged = LayoutMerge::merge(rootPages(), scan.apps, stillInstalled);
    // Nothing changed: the method reports that it merged, but posts no notification.
    if (merged == rootPages())
        return true;
    setRootPages(std::move(merged));
    return true;
}

void RudidiveItemManager::setRescansHeld(bool held) {
    rescansHeld_ = held;
    if (!held && heldRescan_) {
        // Cleared before merging, so the held scan is merged exactly once.
        const ApplicationScan scan = std::move(*heldRescan_);
        heldRescan_.reset();
        mergeRescannedApps(scan);
    }
}

void RudidiveItemManager::warnAboutUnreadable(const std::vector<UnreadableApp>& unreadable) {
    for (const UnreadableApp& app : unreadable) {
        // Entries are keyed by path and are never removed here, so each path is warned about at
        // most once for the store's lifetime.
        if (warnedEntries_.contains(app.path))
            continue;
        warnedEntries_.insert(app.path);
        env_.warn(app.warning());
    }
}

std::optional<Error> RudidiveItemManager::resetLayout(std::optional<QString> database) {
    // The old layout file is not deleted up front: the save at the end replaces it atomically,
    // and a reset that fails leaves both the layout and the file as they were.
    std::optional<RudidiveItem::List> imported;
    if (!database) {
        const auto fallback = defaultDatabaseURL();
        // Without a requested database, only the default database is tried.
        if (!fallback)
            return Error{QStringLiteral("Database file not found")};
        auto result = LegacyDatabaseImporter::importAsResult(*fallback);
        if (!result)
            return result.error();
        imported = std::move(result).value();
    } else {
        auto result = LegacyDatabaseImporter::importAsResult(*database);
        if (result) {
            imported = std::move(result).value();
        } else {
            const auto fallback = defaultDatabaseURL();
            // A default database that is the same file as the requested one after standardizing is
            // not imported twice; the first error is returned.
            if (!fallback || standardized(*fallback) == standardized(*database))
                return result.error();
            auto second = LegacyDatabaseImporter::importAsResult(*fallback);
            if (!second)
                return second.error();
            imported = std::move(second).value();
        }
    }
    // Reached only after an import succeeded, so a failed import leaves the layout untouched.
    setRootPages(std::move(*imported));
    mergeDiscoveredApps(scan());
    return save();
}

void RudidiveItemManager::scheduleAppRescan() {
    // The pending work holds only a weak reference, so it does not keep the store alive.
    std::weak_ptr<RudidiveItemManager> weakSelf = weak_from_this();
    Queue& mainQueue = env_.scheduler.main();
    rescan_.schedule(env_.scheduler.global(QueuePriority::utility), rescanDelay,
                     [weakSelf, &mainQueue, applications = env_.applications] {
                         // If the store is already gone, the scan is skipped.
                         if (weakSelf.expired())
                             return;
                         ApplicationScan scan = applications->scan();
                         // rescansHeld_, heldRescan_ and the merge are main-thread state, so the
                         // result is handed to the main queue.
                         mainQueue.async([weakSelf, scan = std::move(scan)] {
                             if (auto self = weakSelf.lock()) {
                                 // While rescans are held, each finished scan replaces the one
                                 // kept before, so only the latest is merged.
                                 if (self->rescansHeld_)
                                     self->heldRescan_ = std::move(scan);
                                 else
                                     self->mergeRescannedApps(scan);
                             }
                         });
                     });
}

}  // namespace tb
