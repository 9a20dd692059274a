// Icon costs: looking up 2,000 theme names (and indexing the themes the first time), and
// rendering one icon at 96 px from a 256 px PNG and from an SVG.
#include "imaging/FolderIcon.h"
#include "imaging/IconDiskCache.h"
#include "imaging/IconRendering.h"
#include "imaging/IconStore.h"
#include "imaging/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tb;

constexpr int kNames = 2000;

// An icon as applications ship them: a rounded body, a gradient, a glyph.
const char* const kSvgIcon = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#6aa0ff"/>
<stop offset="1" stop-color="#2050c0"/></linearGradient>
<radialGradient id="s" cx="0.5" cy="0.3" r="0.7"><stop offset="0" stop-color="#fff" stop-opacity="0.5"/>
<stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient></defs>
<rect x="8" y="8" width="112" height="112" rx="24" fill="url(#g)"/>
<rect x="8" y="8" width="112" height="112" rx="24" fill="url(#s)"/>
<path d="M40 88 L64 36 L88 88 Z M52 76 L76 76" stroke="#fff" stroke-width="8" fill="none" stroke-linejoin="round"/>
<circle cx="64" cy="100" r="6" fill="#fff"/></svg>)svg";

// A theme world like a desktop's: a theme that inherits from a second one and from hicolor,
// each with the usual size folders; the names are spread over the three.
struct ThemeWorld {
    QTemporaryDir root;
    QStringList names;

    ThemeWorld() {
        const QStringList sizes = {"16", "22", "24", "32", "48", "64", "128", "256"};
        auto writeTheme = [&](const QString& theme, const QString& inherits) {
            QString text = "[Icon Theme]\nName=" + theme + "\nInherits=" + inherits + "\nDirectories=";
            QStringList directories;
            for (const QString& size : sizes) directories << size + "x" + size + "/apps";
            directories << "scalable/apps";
            text += directories.join(',') + "\n\n";
            for (const QString& size : sizes)
                text += "[" + size + "x" + size + "/apps]\nSize=" + size + "\nType=Fixed\n\n";
            text += "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n";
            QDir().mkpath(root.path() + "/" + theme);
            QFile file(root.path() + "/" + theme + "/index.theme");
            file.open(QIODevice::WriteOnly);
            file.write(text.toUtf8());
            for (const QString& directory : directories) QDir().mkpath(root.path() + "/" + theme + "/" + directory);
        };
        writeTheme("Mosswood", "Basalt,hicolor");
        writeTheme("Basalt", "hicolor");
        writeTheme("hicolor", "");
        const QStringList themes = {"Mosswood", "Basalt", "hicolor"};
        for (int i = 0; i < kNames; ++i) {
            const QString name = QString("org.example.application%1").arg(i);
            names << name;
            const QString theme = themes[i % 3];
            // Most applications ship a few raster sizes; a third ship only an SVG.
            if (i % 3 == 2) {
                touch(root.path() + "/" + theme + "/scalable/apps/" + name + ".svg");
            } else {
                for (const char* size : {"32", "48", "128"}) {
                    touch(QString("%1/%2/%3x%3/apps/%4.png").arg(root.path(), theme, size, name));
                }
            }
        }
    }
    static void touch(const QString& path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
};

ThemeWorld& themeWorld() {
    static ThemeWorld world;
    return world;
}

void BM_LookUp2000Names(benchmark::State& state) {
    ThemeWorld& world = themeWorld();
    IconTheme theme("Mosswood", {world.root.path()});
    theme.index();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString& name : world.names) found += theme.find(name, 96).has_value() ? 1 : 0;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_LookUp2000Names)->Unit(benchmark::kMillisecond);

// The first lookup lists every folder of the three themes.
void BM_IndexThemes(benchmark::State& state) {
    ThemeWorld& world = themeWorld();
    for (auto _ : state) {
        IconTheme theme("Mosswood", {world.root.path()});
        theme.index();
    }
}
BENCHMARK(BM_IndexThemes)->Unit(benchmark::kMillisecond);

// The same on this machine's own icon folders (what a start-up costs here; depends on what is
// installed).
void BM_IndexSystemThemes(benchmark::State& state) {
    // The installed theme with the most folders stands for the desktop's theme.
    QString largest;
    qsizetype mostFolders = 0;
    for (const QString& base : IconTheme::standardSearchPaths()) {
        for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (name == "hicolor" || !QFile::exists(base + "/" + name + "/index.theme"))
                continue;
            const qsizetype folders = QDir(base + "/" + name).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (folders > mostFolders) {
                mostFolders = folders;
                largest = name;
            }
        }
    }
    qsizetype themes = 0;
    for (auto _ : state) {
        IconTheme theme(largest, {});
        theme.index();
        themes = theme.themeChain().size();
    }
    state.counters["themes"] = double(themes);
}
BENCHMARK(BM_IndexSystemThemes)->Unit(benchmark::kMillisecond);

struct IconFiles {
    QTemporaryDir root;
    QString png = root.path() + "/icon.png";
    QString png128 = root.path() + "/icon128.png";
    QString svg = root.path() + "/icon.svg";
    IconFiles() {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, 256);
        gradient.setColorAt(0, QColor(0x6a, 0xa0, 0xff));
        gradient.setColorAt(1, QColor(0x20, 0x50, 0xc0));
        painter.setBrush(gradient);
        painter.drawRoundedRect(16, 16, 224, 224, 48, 48);
        painter.end();
        image.save(png, "PNG");
        image.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png128, "PNG");
        QFile file(svg);
        file.open(QIODevice::WriteOnly);
        file.write(kSvgIcon);
    }
};

// One icon rendered at 96 px, the cache bypassed (a fresh store per batch of keys).
void renderIcons(benchmark::State& state, const QString& path) {
    IconStore::Options options;
    options.searchPaths = {"/nonexistent"};
    options.cacheLimit = 1;
    IconStore store(options);
    int size = 96;
    for (auto _ : state) {
        // Alternate between two sizes so each call misses the one-entry cache.
        size = size == 96 ? 97 : 96;
        QImage image = store.iconNow(path, size);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// From a 256 px PNG (range 256) or the 128 px one a theme lookup at 96 px picks (range 128).
void BM_RenderPng96(benchmark::State& state) {
    static IconFiles files;
    renderIcons(state, state.range(0) == 256 ? files.png : files.png128);
}
BENCHMARK(BM_RenderPng96)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_RenderSvg96(benchmark::State& state) {
    static IconFiles files;
    renderIcons(state, files.svg);
}
BENCHMARK(BM_RenderSvg96)->Unit(benchmark::kMicrosecond);

// The same icon taken from the disk cache a later start reads (stored once, then loaded).
void BM_LoadFromDiskCache96(benchmark::State& state) {
    static IconFiles files;
    IconDiskCache cache(files.root.path() + "/cache");
    const QImage rendered = icon_rendering::renderFile(files.png, 96);
    cache.store(files.png, 96, rendered);
    for (auto _ : state) {
        std::optional<QImage> image = cache.load(files.png, 96);
        if (!image) {
            state.SkipWithError("the cache did not answer");
            break;
        }
        benchmark::DoNotOptimize(image->constBits());
    }
}
BENCHMARK(BM_LoadFromDiskCache96)->Unit(benchmark::kMicrosecond);

void BM_FolderIcon96(benchmark::State& state) {
    QList<QImage> tiles;
    for (int i = 0; i < 9; ++i) {
        QImage tile(folderTileSize(96), folderTileSize(96), QImage::Format_ARGB32_Premultiplied);
        tile.fill(QColor::fromHsv(i * 40, 200, 220));
        tiles << tile;
    }
    for (auto _ : state) {
        QImage icon = folderIcon(tiles, 96);
        benchmark::DoNotOptimize(icon.constBits());
    }
}
BENCHMARK(BM_FolderIcon96)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
