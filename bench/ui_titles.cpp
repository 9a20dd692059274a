// A page of titles: 35 application names drawn as a cell's title (white text on a soft shadow),
// at 1x and 2x. A frame that finds a title missing draws it there and then.
#include "ui/LauncherPainting.h"

#include <QGuiApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QStringList pageOfNames() {
    QStringList names;
    for (int i = 0; i < 35; ++i) {
        names << QStringLiteral("Application %1 Editor").arg(i);
    }
    return names;
}

void BM_PageOfTitles(benchmark::State& state) {
    const double ratio = static_cast<double>(state.range(0));
    const QStringList names = pageOfNames();
    for (auto _ : state) {
        for (const QString& name : names) {
            benchmark::DoNotOptimize(tb::paint::renderTitle(name, 150, ratio, 15));
        }
    }
}
BENCHMARK(BM_PageOfTitles)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts need an application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
