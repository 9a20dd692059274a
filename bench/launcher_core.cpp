// Launcher core timings: search per keystroke, cutting items into pages, grid geometry, and
// loading and showing the launcher over a large layout.

#include "app/LauncherSession.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/GridMetrics.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/PageSwipeSource.h"
#include "launcher/Paging.h"
#include "launcher/RecordingLauncherView.h"
#include "launcher/SearchIndex.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/Workspace.h"

#include <benchmark/benchmark.h>

namespace {

using tb::RudidiveItem;

RudidiveItem::List pagesOfApps(int count) {
    static const char* const words[] = {"Mail", "Maps", "Music", "Notes", "Photos", "Café", "Terminal", "Studio"};
    RudidiveItem::List roots;
    RudidiveItem::List items;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("org.example.app%1").arg(i);
        const QString title = QStringLiteral("%1 %2 Édition").arg(QString::fromUtf8(words[i % 8])).arg(i);
        items.push_back(RudidiveItem::makeApp(id, title, {id, 0, {}}));
        if (items.size() == 35) {
            roots.push_back(
                RudidiveItem::makePage(QStringLiteral("p%1").arg(roots.size()), std::nullopt, std::move(items)));
            items.clear();
        }
    }
    if (!items.empty()) {
        roots.push_back(RudidiveItem::makePage(QStringLiteral("last"), std::nullopt, std::move(items)));
    }
    return roots;
}

// One keystroke's search over 5,000 applications, as the launcher runs it: the index of the
// shown pages is built once after the pages change, each keystroke then only matches.
void BM_SearchFiveThousandAppsPerKeystroke(benchmark::State& state) {
    const RudidiveItem::List roots = pagesOfApps(5000);
    std::vector<RudidiveItem::List> pages;
    for (const auto& root : roots) {
        pages.push_back(root.children());
    }
    const tb::SearchIndex index(pages);
    const QString queries[] = {QStringLiteral("m"), QStringLiteral("mu"), QStringLiteral("music 4"),
                               QStringLiteral("café")};
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.search(queries[q++ % 4]));
    }
}
BENCHMARK(BM_SearchFiveThousandAppsPerKeystroke)->Unit(benchmark::kMicrosecond);

// Building that index, once per rebuild of the pages.
void BM_SearchIndexFiveThousandApps(benchmark::State& state) {
    const RudidiveItem::List roots = pagesOfApps(5000);
    std::vector<RudidiveItem::List> pages;
    for (const auto& root : roots) {
        pages.push_back(root.children());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tb::SearchIndex(pages).size());
    }
}
BENCHMARK(BM_SearchIndexFiveThousandApps)->Unit(benchmark::kMicrosecond);

void BM_SplitTenThousandItems(benchmark::State& state) {
    std::vector<std::vector<int>> pages(1, std::vector<int>(10000));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tb::paging::splitOverflowingPages(pages, 35));
    }
}
BENCHMARK(BM_SplitTenThousandItems)->Unit(benchmark::kMicrosecond);

void BM_ChunkTenThousandItems(benchmark::State& state) {
    std::vector<int> items(10000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tb::paging::chunkIntoPages(items, 7, 5));
    }
}
BENCHMARK(BM_ChunkTenThousandItems)->Unit(benchmark::kMicrosecond);

// Flow layout parameters, all 81 frames and a hit test per item for a 9 × 9 grid.
void BM_GeometryNineByNine(benchmark::State& state) {
    for (auto _ : state) {
        const auto params = tb::grid::applyGridLayout(tb::grid::GridKind::main, {1440, 609}, {9, 9});
        const tb::FlowLayoutGeometry geometry(params, 1440);
        int hits = 0;
        for (const auto& frame : geometry.itemFrames(81)) {
            hits += geometry.itemAt(frame.center(), 81).value_or(0);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_GeometryNineByNine)->Unit(benchmark::kMicrosecond);

// --- load view + show ------------------------------------------------------------------------

class BenchLayoutStore final : public tb::LauncherLayoutStore {
public:
    explicit BenchLayoutStore(RudidiveItem::List roots) : roots_(std::move(roots)) {}
    const RudidiveItem::List& rootPages() const override { return roots_; }
    void setRootPages(RudidiveItem::List roots) override {
        roots_ = std::move(roots);
        rootPagesChanged.notify();
    }
    std::optional<tb::Error> save() override { return std::nullopt; }
    void scheduleAppRescan() override {}
    void holdRescans(bool) override {}

private:
    RudidiveItem::List roots_;
};

class BenchWorkspace final : public tb::Workspace {
public:
    std::optional<QString> resolveBookmark(const QByteArray&) override { return std::nullopt; }
    std::optional<QString> locationForBundleIdentifier(const QString& id) override { return id; }
    std::optional<QString> applicationCategory(const QString&) override { return std::nullopt; }
    void openApplication(const QString&, std::function<void(std::optional<tb::Error>)> done) override {
        done(std::nullopt);
    }
    void revealInFileViewer(const QString&) override {}
    std::vector<tb::RunningApplication> runningApplications() override { return {}; }
    void activate(const tb::RunningApplication&) override {}
    tb::Subscription observeActivations(std::function<void(const tb::RunningApplication&)>) override { return {}; }
    QString ownBundleIdentifier() const override { return QStringLiteral("org.tilebloom.bench"); }
    qint64 ownProcessId() const override { return 1; }
};

class NoSwipes final : public tb::PageSwipeSource {
public:
    bool start(std::function<void(const tb::SwipeSample&)>) override { return false; }
    void stop() override {}
};

class BenchWindow final : public tb::LauncherWindow {
public:
    bool isVisible() const override { return visible; }
    bool hasContentView() const override { return true; }
    void show() override { visible = true; }
    void runShowAnimation(const tb::WindowAnimations::Zoom&) override {}
    void runHideAnimation(const tb::WindowAnimations::Zoom&) override {}
    void close() override { visible = false; }
    void orderOut() override { visible = false; }
    void setFullScreenLevel(bool) override {}
    bool applicationHasOtherKeyWindow() const override { return false; }
    bool visible = false;
};

// What a launcher session runs on, with a layout of its own.
struct BenchWorld {
    explicit BenchWorld(const RudidiveItem::List& roots) : store(roots) {}
    tb::VirtualScheduler scheduler;
    std::shared_ptr<tb::ConfigurationManager> settings =
        tb::ConfigurationManager::create(std::make_shared<tb::InMemoryDefaultsStore>(), scheduler.clock());
    BenchLayoutStore store;
    BenchWorkspace workspace;
    NoSwipes swipes;
    tb::RecordingLauncherView view{scheduler.main()};
    BenchWindow window;
    std::unique_ptr<tb::LauncherSession> session;
};

// A cold `tilebloom --show` over 2,000 applications (58 pages of a 7 × 5 grid), as the program
// drives the core: the session is made and loaded, the window attaches (loading it again, then
// the first layout pass), and the window is shown. The view records what it is told, so this is
// the core's share alone; the counters are the view's grid reloads and flow layouts per run.
void BM_LoadViewAndShowTwoThousandApps(benchmark::State& state) {
    const RudidiveItem::List roots = pagesOfApps(2000);
    const tb::Size screen{1920, 1080};
    std::unique_ptr<BenchWorld> world;
    for (auto _ : state) {
        state.PauseTiming();
        world = std::make_unique<BenchWorld>(roots);  // the last run's world goes untimed
        state.ResumeTiming();
        world->session = std::make_unique<tb::LauncherSession>(
            tb::LauncherSession::Environment{world->scheduler, *world->settings, world->workspace, world->swipes,
                                             world->view, world->window, [](const QString&) {}, {}},
            world->store);
        tb::LauncherSession& session = *world->session;
        session.loadView();
        session.setRootSize(screen);
        session.loadView();
        session.launcher().viewDidLayout(screen);
        session.showLauncher();
        world->scheduler.runReady();
        benchmark::DoNotOptimize(session.state().shownItems().size());
    }
    state.counters["reloads"] = world->view.gridReloads;
    state.counters["layouts"] = world->view.flowLayoutChanges;
}
BENCHMARK(BM_LoadViewAndShowTwoThousandApps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
