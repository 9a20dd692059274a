/*
 * Tests the wallpaper blur and its on-disk cache. A seeded synthetic picture is blurred by
 * blurWallpaper, scaled back up smoothly and scored by PSNR against a slow separable Gaussian that
 * grows the picture, blurs it at full size and crops the centre. Other tests check that uniform
 * pictures of several formats keep their colour, and that results keep the picture's aspect within
 * width limits. The cache tests cover round trips, replacement, rejection of altered files, a
 * folder that cannot be made, and pruning that touches only .blur files.
 */
#include "imaging/Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tb::wallpaper {
namespace {

// A picture with everything that is hard on a blur: sharp-edged shapes in strong colours,
// thin stripes, a gradient and pixel noise.
QImage testPicture(int width, int height, quint32 seed) {
    // RGB32 stores each pixel as one QRgb word, so the noise pass below can read and write scan
    // lines as QRgb arrays.
    QImage picture(width, height, QImage::Format_RGB32);
    // A fixed seed makes the picture the same on every run, so the PSNR threshold is checked
    // against stable input.
    QRandomGenerator random(seed);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(20, 40, 120));
    sky.setColorAt(1, QColor(240, 180, 60));
    painter.fillRect(picture.rect(), sky);
    for (int i = 0; i < 60; ++i) {
        const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
        // The +1 terms keep each shape at least one pixel wide and tall, and keep the bound
        // positive even when width / 4 is 0.
        const QRect rect(random.bounded(width), random.bounded(height), random.bounded(width / 4 + 1) + 1,
                         random.bounded(height / 4 + 1) + 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        if (i % 2 == 0) {
            painter.drawRect(rect);
        } else {
            painter.drawEllipse(rect);
        }
    }
    // White stripes two pixels wide every six pixels, in a band starting a third of the way down
    // and a fifth of the height tall.
    for (int x = 0; x < width; x += 6) painter.fillRect(x, height / 3, 2, height / 5, Qt::white);
    // The painter is ended before the scan lines are changed directly.
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // bounded(41) gives 0..40, so the noise lies in -20..20.
            const int noise = random.bounded(41) - 20;
            const QRgb p = row[x];
            // The same offset goes to all three channels, each clamped to 0..255.
            row[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                          std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    return picture;
}

// The slow, plain process the fast blur must match: grow the picture by 3r on each side,
// Gaussian of standard deviation r at full size (edges clamped), crop the centre.
QImage referenceBlur(const QImage& picture, double radius) {
    using Pixel = float __attribute__((vector_size(16)));
    const int width = picture.width();
    const int height = picture.height();
    // The factor grows the width by 3r on each side, and the height is scaled by the same factor
    // to keep the aspect. For 1280x720 at r 12.5 it is 1355/1280 ≈ 1.0586, giving 1355x762.
    const double growth = (width + 6 * radius) / width;
    const int grownWidth = int(std::lround(width * growth));
    const int grownHeight = int(std::lround(height * growth));
    const QImage grown = picture.scaled(grownWidth, grownHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The kernel is cut at four standard deviations: r 12.5 gives reach 50 and 101 taps.
    const int reach = int(std::ceil(4 * radius));
    const int taps = 2 * reach + 1;
    std::vector<float> kernel(static_cast<std::size_t>(taps));
    double total = 0;
    for (int t = -reach; t <= reach; ++t)
        total += kernel[std::size_t(t + reach)] = float(std::exp(-0.5 * t * t / (radius * radius)));
    for (float& weight : kernel) weight = float(weight / total);

    // Across, each row padded with its edge pixels.
    std::vector<Pixel> across(std::size_t(grownWidth) * grownHeight);
    // Holds one row plus reach copies of its edge pixel on each side, so tap t for output x reads
    // padded[x + t] without bounds checks.
    std::vector<Pixel> padded(std::size_t(grownWidth + 2 * reach));
    for (int y = 0; y < grownHeight; ++y) {
        const uchar* row = grown.constScanLine(y);
        for (int x = -reach; x < grownWidth + reach; ++x) {
            // Four bytes per pixel, handled in memory order. Clamping repeats the first or last
            // pixel beyond the row.
            const uchar* p = row + 4 * std::clamp(x, 0, grownWidth - 1);
            padded[std::size_t(x + reach)] = Pixel{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
        }
        for (int x = 0; x < grownWidth; ++x) {
            Pixel sum = {0, 0, 0, 0};
            for (int t = 0; t < taps; ++t) sum += padded[std::size_t(x + t)] * kernel[std::size_t(t)];
            across[std::size_t(y) * grownWidth + x] = sum;
        }
    }
    // Down, only for the rows and columns the crop keeps.
    const int left = (grownWidth - width) / 2;
    const int top = (grownHeight - height) / 2;
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<Pixel> sums(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), Pixel{0, 0, 0, 0});
        for (int t = 0; t < taps; ++t) {
            // Row of the grown image for this tap, with y + top the centre and the top and bottom
            // edges clamped.
            const int sy = std::clamp(y + top + t - reach, 0, grownHeight - 1);
            // Starting at left means only the columns the crop keeps are summed.
            const Pixel* row = across.data() + std::size_t(sy) * grownWidth + left;
            for (int x = 0; x < width; ++x) sums[std::size_t(x)] += row[x] * kernel[std::size_t(t)];
        }
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Adding 0.5 before truncating rounds to the nearest level.
            for (int c = 0; c < 4; ++c) out[4 * x + c] = uchar(std::clamp(int(sums[std::size_t(x)][c] + 0.5f), 0, 255));
        }
    }
    return result;
}

double psnr(const QImage& a, const QImage& b) {
    // EXPECT rather than ASSERT, so a size mismatch is reported but the score is still computed.
    EXPECT_EQ(a.size(), b.size());
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const double dr = qRed(rowA[x]) - qRed(rowB[x]);
            const double dg = qGreen(rowA[x]) - qGreen(rowB[x]);
            const double db = qBlue(rowA[x]) - qBlue(rowB[x]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    // Mean over the red, green and blue values of every pixel. Alpha does not count.
    const double mse = squares / (3.0 * a.width() * a.height());
    // Identical images would give an infinite score, so they report 100 instead.
    return mse == 0 ? 100 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct BlurCase {
    int width, height;
    double radius;
};

void expectCloseToReference(const BlurCase& c) {
    // Labels any failure with the case's size and radius.
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " r " + std::to_string(c.radius));
    const QImage picture = testPicture(c.width, c.height, 7);
    // The fast result may be smaller than the picture, so it is scaled up before the comparison.
    const QImage fast = blurWallpaper(picture, c.radius);
    // Compared as the window shows it: scaled up smoothly to the picture's size.
    const QImage shown = fast.scaled(c.width, c.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double quality = psnr(shown, referenceBlur(picture, c.radius));
    ::testing::Test::RecordProperty("psnr_" + std::to_string(c.width), std::to_string(quality));
    // Above 40 dB means a mean squared error under 255² / 10⁴ ≈ 6.5, or about 2.5 levels RMS.
    EXPECT_GT(quality, 40.0);
}

TEST(WallpaperBlurTest, MatchesGrowingBlurringAndCroppingAtFullSize) {
    // A screen-shaped picture with the radius scaled as on a 5K screen, a portrait one, one so
    // small that no reduction happens, and a small radius on a picture too large to blur whole.
    for (const BlurCase& c :
         {BlurCase{1280, 720, 12.5}, BlurCase{540, 960, 20}, BlurCase{200, 150, 3}, BlurCase{2600, 400, 3}}) {
        expectCloseToReference(c);
    }
}

// The real size and radius; about 15 s for the reference, so run on request
// (--gtest_also_run_disabled_tests).
TEST(WallpaperBlurTest, DISABLED_MatchesTheFullSizeProcessAt5K) {
    expectCloseToReference({5120, 2880, 50});
}

TEST(WallpaperBlurTest, AUniformPictureStaysThatColourToTheEdges) {
    const QColor colour(200, 120, 40);
    QImage rgb32(640, 360, QImage::Format_RGB32);
    rgb32.fill(colour);
    QImage translucent(300, 500, QImage::Format_ARGB32);
    translucent.fill(QColor(40, 90, 200, 128));
    // A uniform image converted to Indexed8 checks the palette path.
    QImage indexed = rgb32.convertToFormat(QImage::Format_Indexed8);
    const QList<QImage> pictures = {rgb32, rgb32.convertToFormat(QImage::Format_RGB888),
                                    rgb32.convertToFormat(QImage::Format_ARGB32_Premultiplied), indexed, translucent};
    for (const QImage& picture : pictures) {
        SCOPED_TRACE(int(picture.format()));
        const QImage blurred = blurWallpaper(picture, 50);
        ASSERT_FALSE(blurred.isNull());
        // The expected value is read from the picture converted to the result's format, so both
        // sides are read the same way.
        const QRgb expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
        for (int y = 0; y < blurred.height(); ++y) {
            for (int x = 0; x < blurred.width(); ++x) {
                const QRgb got = blurred.pixel(x, y);
                // Colour may be off by one level from rounding. Alpha must match exactly.
                ASSERT_LE(std::abs(qRed(got) - qRed(expected)), 1) << x << "," << y;
                ASSERT_LE(std::abs(qGreen(got) - qGreen(expected)), 1) << x << "," << y;
                ASSERT_LE(std::abs(qBlue(got) - qBlue(expected)), 1) << x << "," << y;
                ASSERT_EQ(qAlpha(got), qAlpha(expected)) << x << "," << y;
            }
        }
    }
}

TEST(WallpaperBlurTest, KeepsThePicturesAspectAndReducesIt) {
    struct Case {
        int width, height;
        double radius;
    };
    // The cases cover landscape, portrait and ultrawide sizes, tiny pictures, a sub-pixel radius
    // and a small radius on a 5K picture.
    for (const Case& c : {Case{5120, 2880, 50}, Case{1920, 1080, 50}, Case{1080, 1920, 50}, Case{3440, 1440, 30},
                          Case{33, 7, 50}, Case{1, 1, 50}, Case{64, 48, 0.5}, Case{5120, 2880, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QImage blurred = blurWallpaper(picture, c.radius);
        ASSERT_FALSE(blurred.isNull());
        EXPECT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        // The width is capped at 2048 and never exceeds the picture's.
        EXPECT_LE(blurred.width(), std::min(c.width, 2048));
        EXPECT_LE(blurred.height(), c.height);
        // The aspect is the picture's to within half a pixel of the result.
        const double expectedHeight = double(blurred.width()) * c.height / c.width;
        // For 1920x1080 the height may differ from width × 0.5625 by up to 0.5 + 0.28 pixels.
        EXPECT_LE(std::abs(blurred.height() - expectedHeight), 0.5 + 0.5 * c.height / c.width);
    }
    // At 5K with radius 50 the reduction goes further, to at most 1280 wide.
    EXPECT_LE(blurWallpaper(QImage(5120, 2880, QImage::Format_RGB32), 50).width(), 1280);
    // A null picture gives a null result with the default radius.
    EXPECT_TRUE(blurWallpaper(QImage()).isNull());
}

TEST(BlurCacheTest, KeepsAPictureUnderItsIdentityAndIgnoresDamagedFiles) {
    QTemporaryDir folder;
    const BlurCache cache(folder.path() + "/cache");
    QImage picture = testPicture(97, 55, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString identity = "file:/home/someone/Pictures/lake.jpg:123456:1700000000";
    EXPECT_FALSE(cache.load(identity).has_value());
    ASSERT_TRUE(cache.store(identity, picture));
    const std::optional<QImage> loaded = cache.load(identity);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, picture);
    // Any change to the identity is a miss.
    EXPECT_FALSE(cache.load(identity + "x").has_value());
    // Storing again replaces it.
    const QImage other = testPicture(40, 30, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(cache.store(identity, other));
    EXPECT_EQ(cache.load(identity), other);

    const QStringList files = QDir(folder.path() + "/cache").entryList(QDir::Files);
    // Storing under the same identity replaced the file, leaving one.
    ASSERT_EQ(files.size(), 1);
    const QString path = folder.path() + "/cache/" + files.first();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // Overwrites the cache file with the given bytes and reports whether load then rejects it.
    auto damaged = [&](const QByteArray& bytes) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        return !cache.load(identity).has_value();
    };
    QByteArray flipped = good;
    // Flips one bit of the middle byte.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
    QByteArray hugeWidth = good;
    // Sets the byte at offset 10 to 0x7f, which the test treats as an oversized width.
    hugeWidth[10] = char(0x7f);
    EXPECT_TRUE(damaged(good.left(good.size() - 1)));  // torn
    EXPECT_TRUE(damaged(good + "x"));
    EXPECT_TRUE(damaged(flipped));
    EXPECT_TRUE(damaged(hugeWidth));
    EXPECT_TRUE(damaged(QByteArray()));
    EXPECT_TRUE(damaged(QByteArray(good.size(), 'z')));
    // Writing the good bytes back makes load succeed again, so the rejections came from the file's
    // content.
    EXPECT_FALSE(damaged(good));  // and the intact file loads again

    // A folder that cannot be made: nothing stored, no crash.
    QFile blocker(folder.path() + "/blocked");
    // A plain file where the cache's parent folder should be makes creating the folder fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(BlurCache(folder.path() + "/blocked/cache").store(identity, picture));
}

TEST(BlurCacheTest, KeepsOnlyTheNewestFewPictures) {
    QTemporaryDir folder;
    const BlurCache cache(folder.path());
    const QImage picture = testPicture(16, 9, 5).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile unrelated(folder.path() + "/notes.txt");
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(cache.store(QString("picture %1").arg(i), picture));
    // After 30 stores, at most 8 .blur files remain and the newest is among them.
    EXPECT_LE(QDir(folder.path()).entryList({"*.blur"}, QDir::Files).size(), 8);
    EXPECT_TRUE(cache.load("picture 29").has_value());
    // notes.txt has no .blur extension and is left alone by the pruning.
    EXPECT_TRUE(QFile::exists(folder.path() + "/notes.txt"));  // only its own files are pruned
}

}  // namespace
}  // namespace tb::wallpaper
