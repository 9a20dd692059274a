// Application discovery timings: our desktop entry scan beside GLib's g_app_info_get_all() on
// the same entries, and the application bundle scan. Each measurement runs in a fresh child
// process, so neither side profits from caches built by an earlier iteration (GLib keeps an
// index of the application folders for the life of the process).

#include "model/BundleScanner.h"
#include "platform/DesktopEntrySource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <functional>

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// `count` desktop entries shaped like the ones on a desktop system: a few translations, actions,
// keywords, and some entries hidden from the grid.
QString makeDesktopEntries(const QTemporaryDir& dir, int count) {
    const QString folder = dir.filePath(QStringLiteral("share/applications"));
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QByteArray text = "[Desktop Entry]\nVersion=1.0\nType=Application\n";
        text += "Name=Application " + QByteArray::number(i) + "\n";
        for (const char* lang : {"de", "fr", "es", "it", "ja", "zh_CN", "pt_BR", "ru"})
            text += QByteArray("Name[") + lang + "]=Anwendung " + QByteArray::number(i) + "\n";
        text += "GenericName=Tool\nComment=Does something useful with files and folders\n";
        text += "Exec=/usr/bin/true %U\nIcon=application-x-executable\nTerminal=false\n";
        text += "Categories=Utility;GTK;\nKeywords=tool;files;example;\nMimeType=text/plain;\n";
        if (i % 10 == 0)
            text += "NoDisplay=true\n";
        text += "Actions=new-window;\n\n[Desktop Action new-window]\nName=New Window\nExec=/usr/bin/true --new\n";
        writeText(folder + QStringLiteral("/org.example.App%1.desktop").arg(i), text);
    }
    return dir.filePath(QStringLiteral("share"));
}

QString makeBundles(const QTemporaryDir& dir, int count) {
    const QString folder = dir.filePath(QStringLiteral("Applications"));
    for (int i = 0; i < count; ++i) {
        const QString bundle = folder + (i % 4 == 0 ? QStringLiteral("/Utilities") : QString()) +
                               QStringLiteral("/App%1.app/Contents").arg(i);
        QDir().mkpath(bundle + QStringLiteral("/Resources"));
        writeText(bundle + QStringLiteral("/Info.plist"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>CFBundleIdentifier</key><string>org.example.app%1</string>"
                                 "<key>CFBundleName</key><string>App %1</string>"
                                 "<key>CFBundleShortVersionString</key><string>1.0</string>"
                                 "<key>LSMinimumSystemVersion</key><string>11.0</string></dict></plist>\n")
                      .arg(i)
                      .toUtf8());
    }
    return folder;
}

// Runs `work` in a forked child and returns the seconds it took there, and how many
// applications it found.
std::pair<double, long> timeInChild(const std::function<long()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {0, 0};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const auto start = std::chrono::steady_clock::now();
        const long found = work();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::pair<double, long> result{elapsed, found};
        [[maybe_unused]] const auto written = ::write(channel[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::pair<double, long> result{0, 0};
    [[maybe_unused]] const auto read = ::read(channel[0], &result, sizeof result);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

void runTimed(benchmark::State& state, const std::function<long()>& work) {
    long found = 0;
    for (auto _ : state) {
        const auto [seconds, count] = timeInChild(work);
        state.SetIterationTime(seconds);
        found = count;
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetComplexityN(state.range(0));
}

// Both scans see only the generated entries: XDG_DATA_HOME and XDG_DATA_DIRS point at them.
void useDataFolder(const QString& share, const QTemporaryDir& dir) {
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("empty-home")).toUtf8());
    qputenv("XDG_DATA_DIRS", share.toUtf8());
}

void BM_DesktopEntryScan(benchmark::State& state) {
    QTemporaryDir dir;
    useDataFolder(makeDesktopEntries(dir, static_cast<int>(state.range(0))), dir);
    runTimed(state, [] { return static_cast<long>(tb::DesktopEntrySource().scanApplications().size()); });
}
BENCHMARK(BM_DesktopEntryScan)->Arg(300)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();

// The same scan repeated in this process (page cache and allocator warm), as in a rescan.
void BM_DesktopEntryScanInProcess(benchmark::State& state) {
    QTemporaryDir dir;
    useDataFolder(makeDesktopEntries(dir, static_cast<int>(state.range(0))), dir);
    for (auto _ : state) benchmark::DoNotOptimize(tb::DesktopEntrySource().scanApplications().size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DesktopEntryScanInProcess)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GioAppInfoGetAll(benchmark::State& state) {
    QTemporaryDir dir;
    useDataFolder(makeDesktopEntries(dir, static_cast<int>(state.range(0))), dir);
    runTimed(state, [] {
        GList* all = g_app_info_get_all();
        long shown = 0;
        for (GList* node = all; node; node = node->next)
            shown += g_app_info_should_show(G_APP_INFO(node->data)) ? 1 : 0;
        g_list_free_full(all, g_object_unref);
        return shown;
    });
}
BENCHMARK(BM_GioAppInfoGetAll)->Arg(300)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();

void BM_BundleScan(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = makeBundles(dir, static_cast<int>(state.range(0)));
    runTimed(state, [folder] { return static_cast<long>(tb::BundleScanner({folder}).scanApplications().size()); });
}
BENCHMARK(BM_BundleScan)->Arg(300)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
