// Layout model timings: loading a saved layout (decode + index), the start-up path (reading the
// file, loading and printing the dump), encoding and saving, the merge with a scan, and the legacy
// database import, for layouts from 300 to 10,000 applications.

#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "model/InMemoryLayoutPersistence.h"
#include "model/LayoutDump.h"
#include "model/LayoutFile.h"
#include "model/LayoutFileCodec.h"
#include "model/LayoutMerge.h"
#include "model/LegacyDatabaseImporter.h"
#include "model/RudidiveItemManager.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using tb::RudidiveItem;

QString appID(int i) {
    return QStringLiteral("org.example.application%1").arg(i);
}

// `count` applications: half on root pages of 250 places, half in folders of 10 (so 10,000
// applications make 40 root pages and 500 folders).
RudidiveItem::List syntheticLayout(int count) {
    // Half the applications go into folders of 10, so count / 20 folders. There is always at least
    // one root page. For 300 applications that makes 15 folders holding 150 applications and a
    // single page; for 10,000 it makes 500 folders and 40 pages.
    const int folders = count / 20;
    const int pages = std::max(1, count / 250);
    std::vector<RudidiveItem::List> pageItems(static_cast<std::size_t>(pages));
    // `next` is shared by every call of the lambda and is raised before the title is built. So the
    // first application gets the id application0 but the title "Application 1", the time
    // 786000001.5 and 48 bytes of value 1.
    int next = 0;
    auto app = [&] {
        const QString id = appID(next++);
        return RudidiveItem::makeApp(id, QStringLiteral("Application %1").arg(next),
                                     {id, 786000000.5 + next, QByteArray(48, char(next))});
    };
    // Folders come first and are dealt round-robin over the pages, each folder holding one page of
    // 10 applications.
    for (int f = 0; f < folders; ++f) {
        RudidiveItem::List items;
        for (int i = 0; i < 10; ++i) items.push_back(app());
        pageItems[static_cast<std::size_t>(f % pages)].push_back(RudidiveItem::makeFolder(
            QStringLiteral("folder-%1").arg(f), QStringLiteral("Folder %1").arg(f),
            {RudidiveItem::makePage(QStringLiteral("folder-page-%1").arg(f), std::nullopt, std::move(items))}));
    }
    // Whatever applications the folders did not take are dealt round-robin over the pages until
    // `next` reaches `count`. With 300 that is the remaining 150, all on the one page.
    for (int p = 0; next < count; p = (p + 1) % pages) pageItems[static_cast<std::size_t>(p)].push_back(app());
    RudidiveItem::List roots;
    // Page ids count from 0 while page titles count from 1.
    for (int p = 0; p < pages; ++p)
        roots.push_back(RudidiveItem::makePage(QStringLiteral("page-%1").arg(p), QStringLiteral("Page %1").arg(p + 1),
                                               std::move(pageItems[static_cast<std::size_t>(p)])));
    return roots;
}

// A scan of the same applications with 5 % changed: every twentieth removed and as many new.
std::vector<tb::DiscoveredApp> scanWithChanges(int count) {
    std::vector<tb::DiscoveredApp> apps;
    for (int i = 0; i < count; ++i) {
        // An index divisible by 20 (0, 20, 40, …) gets a new id in place of appID(i). That removes
        // count / 20 known applications and adds as many unknown ones, 15 for 300. The
        // modification time and bookmark given here differ from those of syntheticLayout for every
        // application.
        const QString id = i % 20 == 0 ? QStringLiteral("org.example.new%1").arg(i) : appID(i);
        apps.push_back({QStringLiteral("Application %1").arg(i), id,
                        QStringLiteral("/usr/share/applications/%1.desktop").arg(id), 1.0, QByteArray(48, 'b')});
    }
    return apps;
}

// A store over `persistence` with no applications installed and nothing printed.
std::shared_ptr<tb::RudidiveItemManager> makeStore(tb::VirtualScheduler& scheduler, tb::NotificationCenter& notifications,
                                                   std::shared_ptr<tb::LayoutPersistence> persistence) {
    // The store always sees an empty application source, and both string callbacks drop what they
    // are given.
    return tb::RudidiveItemManager::create({scheduler, notifications, std::move(persistence),
                                            std::make_shared<tb::EmptyApplicationSource>(), {}, {},
                                            [](const QString&) {}, [](const QString&) {}});
}

void BM_LoadSavedLayout(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The layout is encoded once, outside the timing. Each iteration then builds a fresh store
    // over an in-memory copy of those bytes, so the figure is store creation, decoding and
    // indexing, with no file access.
    const QByteArray bytes = tb::LayoutFileCodec::encode(syntheticLayout(count));
    tb::VirtualScheduler scheduler;
    tb::NotificationCenter notifications(scheduler.main());
    for (auto _ : state) {
        auto store = makeStore(scheduler, notifications, std::make_shared<tb::InMemoryLayoutPersistence>(bytes));
        store->load();
        benchmark::DoNotOptimize(store->byID().size());
    }
    // SetComplexityN together with Complexity() on the registration lets the library fit a growth
    // curve over the argument sizes.
    state.SetComplexityN(count);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadSavedLayout)->Arg(300)->Arg(1000)->Arg(2000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// What the launcher does before it can build its window: read the layout file from the disk,
// decode and index it, and turn the dump of the root pages into the bytes printed on stdout.
void BM_StartUpLoadAndDump(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tilebloom_data.json"));
    const QByteArray bytes = tb::LayoutFileCodec::encode(syntheticLayout(count));
    // writeAtomically yields an error only on failure (see main), so a true result here means the
    // file was not written.
    if (tb::LayoutFile::writeAtomically(path, bytes)) {
        state.SkipWithError("could not write the layout file");
        return;
    }
    tb::VirtualScheduler scheduler;
    tb::NotificationCenter notifications(scheduler.main());
    for (auto _ : state) {
        // A new store over the file path each iteration makes every run read and decode the file
        // again rather than reuse a loaded layout.
        auto store = makeStore(scheduler, notifications, std::make_shared<tb::LayoutFile>(path));
        // The result of load() names where the layout came from. Anything other than the saved
        // file means the timing would not cover the file path, so the case stops.
        if (store->load() != QLatin1String(tb::RudidiveItemManager::fromSavedFile)) {
            state.SkipWithError("the layout did not come from the file");
            return;
        }
        // The dump is built as a QString and then converted, so the conversion is part of the cost
        // compared with BM_DumpUtf8.
        const QByteArray printed = tb::LayoutDump::dump(store->rootPages()).toUtf8();
        benchmark::DoNotOptimize(printed.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_StartUpLoadAndDump)->Arg(2000)->Unit(benchmark::kMillisecond);

// The parts of the start-up path on their own.
void BM_Decode(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QByteArray bytes = tb::LayoutFileCodec::encode(syntheticLayout(count));
    for (auto _ : state) {
        // The check is inside the timed loop, so a failed decode stops the case at its first
        // iteration.
        auto decoded = tb::LayoutFileCodec::decode(bytes);
        if (!decoded) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(decoded.value().size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_Decode)->Arg(300)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Dump(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const RudidiveItem::List layout = syntheticLayout(count);
    // This includes the UTF-16 to UTF-8 conversion that BM_DumpUtf8 avoids.
    for (auto _ : state) benchmark::DoNotOptimize(tb::LayoutDump::dump(layout).toUtf8().size());
    state.SetComplexityN(count);
}
BENCHMARK(BM_Dump)->Arg(300)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The same printed bytes built directly in UTF-8.
void BM_DumpUtf8(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const RudidiveItem::List layout = syntheticLayout(count);
    for (auto _ : state) benchmark::DoNotOptimize(tb::LayoutDump::dumpUtf8(layout).size());
    state.SetComplexityN(count);
}
BENCHMARK(BM_DumpUtf8)->Arg(300)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Encode(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const RudidiveItem::List layout = syntheticLayout(count);
    for (auto _ : state) benchmark::DoNotOptimize(tb::LayoutFileCodec::encode(layout).size());
    state.SetComplexityN(count);
}
BENCHMARK(BM_Encode)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Encode plus the atomic write (temporary file, fsync, rename, fsync of the folder).
void BM_EncodeAndSave(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    tb::LayoutFile file(dir.filePath(QStringLiteral("tilebloom_data.json")));
    const RudidiveItem::List layout = syntheticLayout(count);
    for (auto _ : state) {
        // Each iteration encodes again and overwrites the same path, so the write replaces an
        // existing file after the first run.
        if (file.write(tb::LayoutFileCodec::encode(layout)))
            state.SkipWithError("save failed");
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_EncodeAndSave)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Merge(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const RudidiveItem::List layout = syntheticLayout(count);
    const std::vector<tb::DiscoveredApp> apps = scanWithChanges(count);
    // The scan is fixed before timing, so each iteration merges the same layout with the same 5 %
    // of changes.
    for (auto _ : state) benchmark::DoNotOptimize(tb::LayoutMerge::merge(layout, apps).size());
    state.SetComplexityN(count);
}
BENCHMARK(BM_Merge)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// A legacy database with `count` application rows on pages of 30 and a folder every 40 rows.
QString writeLegacyDatabase(const QString& path, int count) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Row 1 is the single root page (type 1). Pages are type 3 under it, folders type 2, folder
    // pages type 3 under their folder, and applications type 4. BEGIN opens a transaction here
    // that the COMMIT at the end of the second statement batch closes, so every insert lands in
    // one transaction on this connection.
    sqlite3_exec(db,
                 "CREATE TABLE items (rowid INTEGER PRIMARY KEY, uuid VARCHAR, flags INTEGER, type INTEGER,"
                 " parent_id INTEGER, ordering INTEGER);"
                 "CREATE TABLE apps (item_id INTEGER PRIMARY KEY, title VARCHAR, bundleid VARCHAR, storeid VARCHAR,"
                 " category_id INTEGER, moddate REAL, bookmark BLOB);"
                 "CREATE TABLE groups (item_id INTEGER PRIMARY KEY, category_id INTEGER, title VARCHAR);"
                 "BEGIN; INSERT INTO items VALUES (1, 'ROOTPAGE', 0, 1, 0, 0);",
                 nullptr, nullptr, nullptr);
    // Row ids are handed out by `row++`, starting at 2 because 1 is the root page.
    int row = 2;
    int page = 0;
    QByteArray sql;
    for (int i = 0; i < count; ++i) {
        // Every 30 applications start a new page. Its uuid and ordering both use its row id.
        if (i % 30 == 0) {
            page = row++;
            sql += QStringLiteral("INSERT INTO items VALUES (%1, 'page-%1', 0, 3, 1, %1);").arg(page).toUtf8();
        }
        int parent = page;
        // At every fortieth application a folder and its page are made, and only the application
        // at that index is put into the folder's page. For i = 0 the page is row 2, the folder row
        // 3, the folder page row 4 and the application row 5 under row 4, while i = 1 becomes row
        // 6 directly under page 2.
        if (i % 40 == 0) {
            const int folder = row++;
            const int folderPage = row++;
            sql += QStringLiteral(
                       "INSERT INTO items VALUES (%1, 'folder-%1', 0, 2, %2, %3);"
                       "INSERT INTO groups VALUES (%1, NULL, 'Folder %1');"
                       "INSERT INTO items VALUES (%4, NULL, 0, 3, %1, 0);")
                       .arg(folder)
                       .arg(page)
                       .arg(i)
                       .arg(folderPage)
                       .toUtf8();
            parent = folderPage;
        }
        // Both the uuid and the bundle id of an application use its row id, not `i`. The ordering
        // column uses `i`.
        const int app = row++;
        sql += QStringLiteral(
                   "INSERT INTO items VALUES (%1, 'app-%1', 0, 4, %2, %3);"
                   "INSERT INTO apps VALUES (%1, 'Application %1', 'org.example.app%1', NULL, NULL, 1.5e9, "
                   "X'0102030405');")
                   .arg(app)
                   .arg(parent)
                   .arg(i)
                   .toUtf8();
    }
    sql += "COMMIT;";
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void BM_ImportLegacyDatabase(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = writeLegacyDatabase(dir.filePath(QStringLiteral("db")), count);
    for (auto _ : state) {
        auto outcome = tb::LegacyDatabaseImporter::importDatabase(path);
        // The importer returns a variant, and only the item-list alternative counts as success.
        if (!std::holds_alternative<RudidiveItem::List>(outcome))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ImportLegacyDatabase)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

// `bench_model_layout --write-layout PATH COUNT` writes the layout of COUNT applications that the
// cases above load, so that a cold start of the launcher can be timed with the same file.
int main(int argc, char** argv) {
    // Exactly four arguments are needed for the writer mode. std::atoi gives 0 for a count that is
    // not a number, which makes a layout of one empty page.
    if (argc == 4 && std::string_view(argv[1]) == "--write-layout") {
        const QByteArray bytes = tb::LayoutFileCodec::encode(syntheticLayout(std::atoi(argv[3])));
        if (auto error = tb::LayoutFile::writeAtomically(QString::fromLocal8Bit(argv[2]), bytes)) {
            // The error message is printed on stderr and the exit status is 1, so a script can
            // tell that no file was written.
            std::fprintf(stderr, "%s\n", qUtf8Printable(error->message));
            return 1;
        }
        return 0;
    }
    // Initialize removes the flags the benchmark library knows. Any arguments left over make the
    // program exit with status 1 rather than run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
