/*
 * Tests for the layout store: a RudidiveItemManager built by makeStore over an in-memory layout
 * file, a counting application source and lambdas that hand it the current legacy lookup, default
 * database, printed lines and warnings. Nothing runs on its own: queued work runs on runReady, and
 * delayed work runs only when a test moves virtual time with advance. Tests call load() first,
 * then send main-queue calls through onMain. They check results through LayoutDump text, the bytes
 * in the layout file, the printed and warning lines, and the scan counters. The timing checks show
 * rescans waiting five seconds after the latest request.
 */
#include "LegacyDatabaseFixture.h"
#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "model/InMemoryLayoutPersistence.h"
#include "model/LayoutDump.h"
#include "model/LayoutFile.h"
#include "model/LayoutFileCodec.h"
#include "model/RudidiveItemManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>

using namespace tb;

namespace {

// Counts scans, so tests see when and how often discovery ran.
class CountingSource final : public ApplicationSource {
public:
    // Returned by every scan; tests replace it between rescans to change what discovery finds.
    std::vector<DiscoveredApp> apps;
    // Reported next to apps by scan(), for entries that exist but cannot be read.
    std::vector<UnreadableApp> unreadable;
    // Atomic and mutable because the const scan may run on a background queue while the test reads
    // the count.
    mutable std::atomic<int> scans{0};
    // Optional probe; when it is set and returns true, the scan also counts in
    // scansOnUtilityQueue.
    std::function<bool()> onUtilityQueue;
    mutable int scansOnUtilityQueue = 0;
    std::vector<DiscoveredApp> scanApplications() const override {
        ++scans;
        if (onUtilityQueue && onUtilityQueue())
            ++scansOnUtilityQueue;
        return apps;
    }
    // Goes through scanApplications, so a call to either scan method is counted once.
    ApplicationScan scan() const override { return {scanApplications(), unreadable}; }
};

DiscoveredApp found(const QString& id) {
    // found("a") gives an app named "a app" with bundle a and path "/apps/a"; the dumps show its
    // item under id a and bundle a.
    return {id + " app", id, "/apps/" + id, 7, "bm"};
}

// Items 3 and 4 sit under page 2, and the apps rows give them the bundles files and gone. No scan
// in these tests reports gone, and the expected layouts keep only db-files.
const QByteArray kDatabase = QByteArray(LegacyDatabaseFixture::schema()) + R"(
    INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);
    INSERT INTO items VALUES (2, 'db-page', 0, 3, 1, 0);
    INSERT INTO items VALUES (3, 'db-files', 0, 4, 2, 0);
    INSERT INTO items VALUES (4, 'db-gone', 0, 4, 2, 1);
    INSERT INTO apps VALUES (3, 'Files', 'files', NULL, NULL, 0, NULL);
    INSERT INTO apps VALUES (4, 'Gone', 'gone', NULL, NULL, 0, NULL);
)";

class StoreTest : public ::testing::Test {
protected:
    // Virtual time lets each test choose exactly when queued and delayed work runs.
    VirtualScheduler scheduler;
    // Observers are called through the main queue of the same scheduler.
    NotificationCenter notifications{scheduler.main()};
    // Table tests replace this before each makeStore call, because the store holds the pointer it
    // got at creation.
    std::shared_ptr<InMemoryLayoutPersistence> file = std::make_shared<InMemoryLayoutPersistence>();
    std::shared_ptr<CountingSource> source = std::make_shared<CountingSource>();
    LegacyDatabaseFixture databases;
    // Read on each call through the lambda in makeStore; the default is a successful lookup that
    // found nothing.
    Result<std::optional<QString>> legacy = std::optional<QString>();
    std::optional<QString> defaultDatabase;
    std::vector<QString> printed;
    std::vector<QString> warnings;

    // The lookup and output lambdas capture this, so later changes to legacy, defaultDatabase,
    // printed or warnings reach the store. The file and source pointers are copied when the store
    // is created.
    std::shared_ptr<RudidiveItemManager> makeStore() {
        return RudidiveItemManager::create({scheduler, notifications, file, source, [this] { return legacy; },
                                            [this] { return defaultDatabase; },
                                            [this](const QString& line) { printed.push_back(line); },
                                            [this](const QString& line) { warnings.push_back(line); }});
    }

    // Runs `work` as main-queue work, the way the launcher calls the store.
    void onMain(std::function<void()> work) {
        scheduler.main().async(std::move(work));
        // Runs only work that is ready now; anything the store delays still needs
        // scheduler.advance.
        scheduler.runReady();
    }

    static std::string dump(const RudidiveItemManager& store) {
        return LayoutDump::dump(store.rootPages()).toStdString();
    }
};

}  // namespace

// Load tries the legacy database, then the default database, then the scanned apps alone. Each
// case checks the source returned, the single warning, the layout, the saved file and the printed
// line.
TEST_F(StoreTest, LoadingPicksTheFirstSourceThatWorks) {
    const QString good = databases.create("good", kDatabase);
    const QString undecodable = databases.create("undecodable", "CREATE TABLE other (x);");
    struct Case {
        const char* name;
        Result<std::optional<QString>> legacy;
        std::optional<QString> fallback;
        const char* source;
        std::string layout;
        QString warning;  // the one line about the legacy database, if any
    };
    // Both database sources give the database page, with the scanned app new added after db-files
    // because the database does not have it.
    const std::string fromDatabase = "Page db-page title=nil\n  App db-files bundle=files\n  App new bundle=new\n";
    // With no database, one page page-0 titled "Page 1" holds the scanned apps.
    const std::string appsOnly = "Page page-0 title=Page 1\n  App files bundle=files\n  App new bundle=new\n";
    const Case cases[] = {
        {"legacy database",
         std::optional<QString>(good),
         std::nullopt,
         RudidiveItemManager::fromLegacyDatabase,
         fromDatabase,
         {}},
        {"legacy missing, default works", std::optional<QString>("/missing/db"), good,
         RudidiveItemManager::fromDefaultDatabase, fromDatabase,
         "The legacy launcher database could not be imported (/missing/db: unable to open database file); the next "
         "source is used."},
        {"legacy undecodable, default works", std::optional<QString>(undecodable), good,
         RudidiveItemManager::fromDefaultDatabase, fromDatabase,
         "The legacy launcher database could not be imported (" + undecodable +
             ": items: no such table: items); the next source is used."},
        {"locating fails, default works",
         Error{"cannot run getconf"},
         good,
         RudidiveItemManager::fromDefaultDatabase,
         fromDatabase,
         {}},
        {"nothing works",
         std::optional<QString>(),
         QString("/missing/db-en"),
         RudidiveItemManager::fromAppsOnly,
         appsOnly,
         {}},
    };
    for (const Case& c : cases) {
        // A fresh empty file each time, so the layout saved by the previous case is not loaded as
        // a saved file.
        file = std::make_shared<InMemoryLayoutPersistence>();
        source->apps = {found("files"), found("new")};
        legacy = c.legacy;
        defaultDatabase = c.fallback;
        printed.clear();
        warnings.clear();
        auto store = makeStore();
        EXPECT_EQ(store->load(), c.source) << c.name;
        // A failing lookup (the Error case) and a missing default produce no warning; only a
        // legacy database that was found but could not be imported is warned about.
        EXPECT_EQ(warnings, c.warning.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.warning}) << c.name;
        EXPECT_EQ(dump(*store), c.layout) << c.name;
        // The merged layout was saved, and the source printed.
        EXPECT_EQ(LayoutFileCodec::decode(*file->read()).value(), store->rootPages()) << c.name;
        // Printed for every case, the same as in the first one.
        EXPECT_EQ(printed, std::vector<QString>{QString("RudidiveItemManager initialized from: ") + c.source});
    }
}

// "[]" decodes as a valid empty layout, so load takes it as it is: no scan and no write.
TEST_F(StoreTest, AnEmptySavedLayoutIsTakenWithoutScanningAndFilledByTheFirstRescan) {
    file = std::make_shared<InMemoryLayoutPersistence>(QByteArray("[]"));
    source->apps = {found("b"), found("a")};
    auto store = makeStore();
    EXPECT_EQ(store->load(), RudidiveItemManager::fromSavedFile);
    EXPECT_EQ(source->scans, 0);
    EXPECT_EQ(file->writeCount(), 0);
    EXPECT_TRUE(store->rootPages().empty());

    onMain([&] { store->scheduleAppRescan(); });
    // Five seconds covers the rescan delay. The first rescan fills the empty layout with one page,
    // and the apps appear in the order a, b although they were found as b, a.
    scheduler.advance(seconds(5));
    EXPECT_EQ(dump(*store), "Page page-0 title=Page 1\n  App a bundle=a\n  App b bundle=b\n");
    EXPECT_EQ(file->writeCount(), 0);  // a rescan's merge is saved by the next change, not by the store
}

// The page's content object has no keys, so decoding fails with kInvalidKeyCount.
TEST_F(StoreTest, ACorruptLayoutFileIsKeptAsideBeforeTheFallbackReplacesIt) {
    const QByteArray corrupt = R"([{"id":"page-0","content":{}}])";
    file = std::make_shared<InMemoryLayoutPersistence>(corrupt);
    source->apps = {found("a")};
    auto store = makeStore();
    EXPECT_EQ(store->load(), RudidiveItemManager::fromAppsOnly);
    // The corrupt bytes are kept aside before the apps-only layout is written over the file.
    EXPECT_EQ(file->keptAside(), std::vector<QByteArray>{corrupt});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(LayoutFileCodec::kInvalidKeyCount)) << warnings[0].toStdString();
    EXPECT_EQ(LayoutFileCodec::decode(*file->read()).value(), store->rootPages());
}

TEST_F(StoreTest, RescanRequestsAreDebouncedAndMergeOnTheMainQueue) {
    auto store = makeStore();
    store->load();
    source->apps = {found("a")};
    source->onUtilityQueue = [this] { return scheduler.global(QueuePriority::utility).isCurrent(); };
    // Load may already have scanned, so the later counts are relative to this.
    const int scansAfterLoad = source->scans;
    int changes = 0;
    auto subscription = notifications.addObserver(RudidiveItemManager::rootPagesDidChange, [&](const Notification& n) {
        EXPECT_TRUE(scheduler.main().isCurrent());
        // The notification carries the store as a raw pointer.
        EXPECT_EQ(std::any_cast<RudidiveItemManager*>(n.object), store.get());
        ++changes;
    });

    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(3));
    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(4.9));
    EXPECT_EQ(source->scans, scansAfterLoad);
    EXPECT_EQ(changes, 0);
    scheduler.advance(seconds(0.1));
    EXPECT_EQ(source->scans, scansAfterLoad + 1);
    EXPECT_EQ(source->scansOnUtilityQueue, 1);  // the scan runs off the main queue
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dump(*store), "Page page-0 title=Page 1\n  App a bundle=a\n");

    // A scan that finds nothing (an unreadable folder) leaves a layout with applications alone.
    source->apps.clear();
    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(5));
    // Still one change: an empty scan result neither notifies nor empties the layout.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dump(*store), "Page page-0 title=Page 1\n  App a bundle=a\n");

    // A store that is gone is not scanned for.
    onMain([&] { store->scheduleAppRescan(); });
    const int before = source->scans;
    // The store is destroyed while a rescan is pending, and the pending work must not scan
    // afterwards.
    store.reset();
    scheduler.advance(seconds(10));
    EXPECT_EQ(source->scans, before);
}

// A rescan that finds the same apps sends no notification. While rescans are held, a finished scan
// changes nothing, and releasing the hold merges what that scan found.
TEST_F(StoreTest, ARescanThatChangesNothingReplacesNothingAndAHeldOneWaitsForTheRelease) {
    auto store = makeStore();
    store->load();
    source->apps = {found("a"), found("b")};
    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(5));
    ASSERT_EQ(dump(*store), "Page page-0 title=Page 1\n  App a bundle=a\n  App b bundle=b\n");
    int changes = 0;
    auto subscription =
        notifications.addObserver(RudidiveItemManager::rootPagesDidChange, [&](const Notification&) { ++changes; });

    // The same applications again: the launcher would reload its pages (and lose a drag) for nothing.
    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(5));
    EXPECT_EQ(changes, 0);

    // An item carried by the launcher is on no page: here "b" is out of the layout while held. A
    // rescan that finishes then must not add it back, or the drop would make a second "b".
    onMain([&] {
        store->setRescansHeld(true);
        // Replaces the whole layout with a page that has no title, so b is now on no page.
        store->setRootPages({RudidiveItem::makePage("page-0", std::nullopt, {RudidiveItem::makeApp("a", {}, {"a", 0, {}})})});
    });
    changes = 0;
    source->apps = {found("a"), found("b"), found("c")};
    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(5));
    // Neither c nor b is added while rescans are held.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dump(*store), "Page page-0 title=nil\n  App a bundle=a\n");
    // The drop puts "b" into a folder; the release then merges what the held scan found new.
    onMain([&] {
        store->setRootPages({RudidiveItem::makePage(
            "page-0", std::nullopt,
            {RudidiveItem::makeApp("a", {}, {"a", 0, {}}),
             RudidiveItem::makeFolder("f", QString("Games"),
                                      {RudidiveItem::makePage("fp", std::nullopt,
                                                              {RudidiveItem::makeApp("b", {}, {"b", 0, {}})})})})});
        // The release merges at once, inside this same main-queue call: c goes at the end of the
        // page, and b is not added again because it is already in folder f.
        store->setRescansHeld(false);
    });
    EXPECT_EQ(dump(*store),
              "Page page-0 title=nil\n  App a bundle=a\n  Folder f title=Games\n    FolderPage fp title=nil\n"
              "      App b bundle=b\n  App c bundle=c\n");
}

TEST_F(StoreTest, UnreadableEntriesKeepTheirItemsAndAreWarnedAboutOncePerRun) {
    // Apps x and y sit in a folder, and app a sits on the page. The scans below find only a and
    // report x and y as unreadable.
    file = std::make_shared<InMemoryLayoutPersistence>(LayoutFileCodec::encode({RudidiveItem::makePage(
        "p", std::nullopt,
        {RudidiveItem::makeFolder("f", std::nullopt,
                                  {RudidiveItem::makePage("fp", std::nullopt,
                                                          {RudidiveItem::makeApp("x", {}, {"x", 0, {}}),
                                                           RudidiveItem::makeApp("y", {}, {"y", 0, {}})})}),
         RudidiveItem::makeApp("a", {}, {"a", 0, {}})})}));
    auto store = makeStore();
    store->load();
    const std::string before = dump(*store);
    source->apps = {found("a")};
    // Each unreadable entry gives a bundle, an entry path and the reason it could not be read.
    source->unreadable = {{"x", "/apps/x.desktop", "Permission denied"}, {"y", "/apps/y.desktop", "A line is bad"}};

    // The rescan repeats while the launcher is shown; the warning does not.
    for (int round = 0; round < 3; ++round) {
        onMain([&] { store->scheduleAppRescan(); });
        scheduler.advance(seconds(5));
    }
    EXPECT_EQ(dump(*store), before);
    // Three rounds but only two warnings, one for each unreadable entry: the store warns once per
    // entry while it runs.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(
        warnings[0],
        "The application entry /apps/x.desktop could not be read (Permission denied); its items stay where they are.");

    // Once an entry is gone, so are its items.
    source->unreadable = {{"y", "/apps/y.desktop", "A line is bad"}};
    onMain([&] { store->scheduleAppRescan(); });
    scheduler.advance(seconds(5));
    EXPECT_EQ(dump(*store),
              "Page p title=nil\n  Folder f title=nil\n    FolderPage fp title=nil\n      App y bundle=y\n"
              "  App a bundle=a\n");
    EXPECT_EQ(warnings.size(), 2u);
}

// Two apps share the id "dup"; the second one, inside the folder page, comes later in the tree.
TEST_F(StoreTest, SetRootPagesIndexesAndNotifiesOnTheMainQueue) {
    auto store = makeStore();
    const RudidiveItem first = RudidiveItem::makeApp("dup", QString("first"), {"x", 0, {}});
    const RudidiveItem later = RudidiveItem::makeApp("dup", QString("later"), {"y", 0, {}});
    const RudidiveItem::List layout{RudidiveItem::makePage(
        "p", std::nullopt,
        {first, RudidiveItem::makeFolder("f", QString("F"), {RudidiveItem::makePage("fp", std::nullopt, {later})})})};
    std::optional<std::size_t> sizeWhenNotified;
    auto subscription = notifications.addObserver(RudidiveItemManager::rootPagesDidChange, [&](const Notification&) {
        EXPECT_TRUE(scheduler.main().isCurrent());
        sizeWhenNotified = store->rootPages().size();
    });

    // From a background queue: the list is in place at once, the notification follows on main.
    scheduler.global(QueuePriority::utility).async([&] { store->setRootPages(layout); });
    scheduler.runReady();
    EXPECT_EQ(sizeWhenNotified, 1u);
    ASSERT_NE(store->itemWithID("dup"), nullptr);
    // itemWithID returns the later of the two duplicates.
    EXPECT_EQ(*store->itemWithID("dup"), later);
    EXPECT_EQ(store->itemWithID("fp")->children().size(), 1u);
    // The ids are p, dup, f and fp: the duplicate is counted once.
    EXPECT_EQ(store->byID().size(), 4);
    EXPECT_EQ(store->itemWithID("missing"), nullptr);
}

// A write that fails leaves the new layout in memory, and the file keeps its old bytes.
TEST_F(StoreTest, SaveFailureKeepsTheLayoutAndTheOldFile) {
    file = std::make_shared<InMemoryLayoutPersistence>(QByteArray("[]"));
    auto store = makeStore();
    store->load();
    file->setWriteFailure(QString("disk full"));
    onMain([&] { store->setRootPages({RudidiveItem::makePage("p", std::nullopt, {})}); });
    // save reports the write error as an optional Error.
    const auto error = store->save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "disk full");
    EXPECT_EQ(store->rootPages().size(), 1u);
    EXPECT_EQ(file->read(), QByteArray("[]"));
}

// resetLayout tries the given database, then the default. When it fails, the saved layout and the
// file are left as they were.
TEST_F(StoreTest, ResetRebuildsFromADatabaseAndFallsBackToTheDefault) {
    const QString good = databases.create("good", kDatabase);
    // Has an items table but not the uuid column, so reading fails with "items: no such column:
    // uuid".
    const QString broken = databases.create("broken", "CREATE TABLE items (x);");
    source->apps = {found("files")};
    const QByteArray saved = LayoutFileCodec::encode({RudidiveItem::makePage("mine", std::nullopt, {})});

    struct Case {
        const char* name;
        std::optional<QString> database;
        std::optional<QString> fallback;
        QString error;  // empty: success
    };
    const Case cases[] = {
        {"default database", std::nullopt, good, {}},
        {"given database", good, std::nullopt, {}},
        {"given fails, default works", broken, good, {}},
        {"no default", std::nullopt, std::nullopt, "Database file not found"},
        {"given fails, no default", broken, std::nullopt, "items: no such column: uuid"},
        {"given fails and is the default", broken, broken + "/../broken", "items: no such column: uuid"},
        {"both fail", QString("/missing"), broken, "items: no such column: uuid"},
    };
    for (const Case& c : cases) {
        file = std::make_shared<InMemoryLayoutPersistence>(saved);
        defaultDatabase = c.fallback;
        auto store = makeStore();
        store->load();
        std::optional<Error> error;
        // Reset is called as main-queue work, the same way as the other changes to the store.
        onMain([&] { error = store->resetLayout(c.database); });
        if (c.error.isEmpty()) {
            EXPECT_FALSE(error) << c.name;
            EXPECT_EQ(dump(*store), "Page db-page title=nil\n  App db-files bundle=files\n") << c.name;
            EXPECT_EQ(LayoutFileCodec::decode(*file->read()).value(), store->rootPages()) << c.name;
        } else {
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->message.toStdString(), c.error.toStdString()) << c.name;
            // The layout loaded before the reset is still in place.
            EXPECT_EQ(dump(*store), "Page mine title=nil\n") << c.name;
            EXPECT_EQ(file->read(), saved) << c.name;  // the user's file is not lost
        }
    }
}

// A real LayoutFile whose path is a directory, so load cannot read the layout file.
TEST_F(StoreTest, ALayoutFileThatCannotBeOpenedIsKeptAsideToo) {
    // Something that is not a readable file sits where the layout file belongs.
    QTemporaryDir dir;
    const QString path = dir.filePath("tilebloom_data.json");
    // Creates the path as a directory that has a child, so it is not empty.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    auto layoutFile = std::make_shared<LayoutFile>(path);
    source->apps = {found("a")};
    auto store = RudidiveItemManager::create({scheduler, notifications, layoutFile, source,
                                              [] { return Result<std::optional<QString>>(std::optional<QString>()); },
                                              [] { return std::optional<QString>(); }, [](const QString&) {},
                                              [this](const QString& line) { warnings.push_back(line); }});
    EXPECT_EQ(store->load(), RudidiveItemManager::fromAppsOnly);
    // The directory was moved aside under a name with an ".unreadable-" suffix.
    const QStringList aside = QDir(dir.path()).entryList({"tilebloom_data.json.unreadable-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    // It was moved whole, with its contents.
    EXPECT_TRUE(QFileInfo(dir.filePath(aside[0]) + "/inside").isDir());
    EXPECT_EQ(warnings.size(), 1u);
    // After moving it aside, load writes the apps-only layout to the original path.
    EXPECT_EQ(LayoutFileCodec::decode(*layoutFile->read()).value(), store->rootPages());

    // With no file at all there is nothing to keep and nothing to say.
    warnings.clear();
    QTemporaryDir fresh;
    auto freshFile = std::make_shared<LayoutFile>(fresh.filePath("tilebloom_data.json"));
    auto second = RudidiveItemManager::create({scheduler, notifications, freshFile, source,
                                               [] { return Result<std::optional<QString>>(std::optional<QString>()); },
                                               [] { return std::optional<QString>(); }, [](const QString&) {},
                                               [this](const QString& line) { warnings.push_back(line); }});
    second->load();
    EXPECT_TRUE(warnings.empty());
    // Only the layout that was just written exists; nothing was moved aside.
    EXPECT_EQ(QDir(fresh.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"tilebloom_data.json"});
}
