// The launcher's background: blurring a 5K desktop picture at the standard radius (decoding not
// included), and loading a blurred picture kept by the blur cache against decoding the same
// pixels from PNG.
#include "imaging/Wallpaper.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tb;

// A photo-like picture: gradients, shapes and noise (so nothing is cheaper than on a photo).
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 60, 140));
    sky.setColorAt(1, QColor(230, 170, 80));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 200; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
        painter.drawEllipse(random.bounded(width), random.bounded(height), random.bounded(width / 5) + 1,
                            random.bounded(height / 5) + 1);
    }
    painter.end();
    return image;
}

void BM_BlurWallpaper(benchmark::State& state) {
    const QImage source = picture(int(state.range(0)), int(state.range(1)));
    QImage blurred;
    for (auto _ : state) {
        blurred = wallpaper::blurWallpaper(source, wallpaper::kBlurRadius);
        benchmark::DoNotOptimize(blurred.constBits());
    }
    state.counters["out_w"] = blurred.width();
    state.counters["out_h"] = blurred.height();
}
BENCHMARK(BM_BlurWallpaper)->Args({5120, 2880})->Args({2560, 1440})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The blurred picture a 5K screen keeps in the cache (and a 1080p one).
QImage blurredFor(int width, int height) {
    return wallpaper::blurWallpaper(picture(width, height), wallpaper::kBlurRadius);
}

void BM_BlurCacheLoad(benchmark::State& state) {
    QTemporaryDir folder;
    const wallpaper::BlurCache cache(folder.path());
    const QImage blurred = blurredFor(int(state.range(0)), int(state.range(1)));
    cache.store("picture", blurred);
    for (auto _ : state) {
        std::optional<QImage> loaded = cache.load("picture");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["w"] = blurred.width();
}
BENCHMARK(BM_BlurCacheLoad)->Args({5120, 2880})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// What a PNG cache file would cost to load instead (decoding from memory, no file read).
void BM_PngDecodeOfTheSamePicture(benchmark::State& state) {
    const QImage blurred = blurredFor(int(state.range(0)), int(state.range(1)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blurred.save(&buffer, "PNG");
    for (auto _ : state) {
        QImage decoded = QImage::fromData(png, "PNG");
        benchmark::DoNotOptimize(decoded.constBits());
    }
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_PngDecodeOfTheSamePicture)->Args({5120, 2880})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
