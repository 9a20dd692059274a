// Launcher core timings: search per keystroke, cutting items into pages, grid geometry.

#include "launcher/FlowLayoutGeometry.h"
#include "launcher/GridMetrics.h"
#include "launcher/Paging.h"
#include "launcher/SearchIndex.h"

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

}  // namespace

BENCHMARK_MAIN();
