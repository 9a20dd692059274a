#include "ui/WallpaperProvider.h"

#include "base/VirtualScheduler.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace tb {
namespace {

QImage filled(QColor color, int size = 8) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A world where the desktop shows `desktop` (or nothing), blurring paints the picture's top left
// colour onto a small image and counts, and the blur cache is a map that outlives providers.
class WallpaperProviderTest : public ::testing::Test {
protected:
    std::unique_ptr<WallpaperProvider> makeProvider() {
        WallpaperProvider::Sources sources;
        sources.desktopPicture = [this](const QRect&) { return desktop; };
        sources.defaultPicturePath = defaultPath;
        sources.loadBlurred = [this](const QString& identity) -> std::optional<QImage> {
            const auto found = cache.find(identity);
            return found == cache.end() ? std::nullopt : std::optional<QImage>(found->second);
        };
        sources.storeBlurred = [this](const QString& identity, const QImage& image) { cache[identity] = image; };
        sources.blur = [this](const QImage& picture) {
            ++blurs;
            return filled(picture.pixelColor(0, 0), 2);
        };
        return std::make_unique<WallpaperProvider>(scheduler, std::move(sources));
    }

    void provide(WallpaperProvider& provider) {
        provider.provide(QRect(0, 0, 1920, 1080),
                         [this](const QImage& image) { delivered.push_back(image.pixelColor(0, 0)); });
    }

    VirtualScheduler scheduler;
    QTemporaryDir folder;
    QString defaultPath = folder.path() + QStringLiteral("/default.png");
    std::optional<WallpaperProvider::Picture> desktop = WallpaperProvider::Picture{filled(Qt::red), "root:1"};
    std::map<QString, QImage> cache;
    int blurs = 0;
    std::vector<QColor> delivered;
};

TEST_F(WallpaperProviderTest, AFirstShowBlursInTheBackgroundAndTheNextStartPaintsAtOnce) {
    auto provider = makeProvider();
    provide(*provider);
    EXPECT_TRUE(delivered.empty()) << "the blur does not run on the caller's turn";
    scheduler.runReady();
    EXPECT_EQ(delivered, std::vector<QColor>{QColor(Qt::red)});
    EXPECT_EQ(blurs, 1);
    EXPECT_EQ(cache.count(QStringLiteral("root:1")), 1u);

    // Showing again in this run, and the first show of the next run, need no blur.
    provide(*provider);
    provider = makeProvider();
    provide(*provider);
    EXPECT_EQ(delivered.size(), 3u);
    EXPECT_EQ(blurs, 1);
}

TEST_F(WallpaperProviderTest, RequestsDuringOneBlurShareItAndANewPictureIsBlurredAgain) {
    auto provider = makeProvider();
    provide(*provider);
    provide(*provider);
    scheduler.runReady();
    EXPECT_EQ(blurs, 1);
    EXPECT_EQ(delivered, (std::vector<QColor>{Qt::red, Qt::red}));

    desktop = WallpaperProvider::Picture{filled(Qt::blue), "root:2"};
    provide(*provider);
    scheduler.runReady();
    EXPECT_EQ(blurs, 2);
    EXPECT_EQ(delivered.back(), QColor(Qt::blue));
}

TEST_F(WallpaperProviderTest, WithoutADesktopPictureTheBundledDefaultIsUsed) {
    desktop.reset();
    auto provider = makeProvider();
    // Neither picture: nothing is delivered and nothing breaks; the window keeps its colour.
    provide(*provider);
    scheduler.runReady();
    EXPECT_TRUE(delivered.empty());

    ASSERT_TRUE(filled(Qt::green).save(defaultPath));
    provide(*provider);
    scheduler.runReady();
    EXPECT_EQ(delivered, std::vector<QColor>{QColor(Qt::green)});
    EXPECT_EQ(cache.count(WallpaperProvider::fileIdentity(defaultPath)), 1u);

    // A default file that does not decode is not painted either.
    desktop.reset();
    cache.clear();
    auto other = makeProvider();
    ASSERT_TRUE(QFile::remove(defaultPath));
    QFile garbage(defaultPath);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    provide(*other);
    scheduler.runReady();
    EXPECT_EQ(delivered.size(), 1u);
}

// A desktop picture handed over as a reader: its pixels are read only when no blurred copy is
// known, on the thread the source allows, and a picture that cannot be read paints the default.
TEST_F(WallpaperProviderTest, PixelsAreReadOnlyWhenNoBlurredCopyIsKnown) {
    ASSERT_TRUE(filled(Qt::green).save(defaultPath));
    struct Case {
        const char* what;
        bool readsOnAnyThread;
        QColor pixels;  // invalid: the picture cannot be read
        int readsOnTheCallersTurn;
        QColor painted;
    };
    const Case cases[] = {
        {"a file, read on a worker", true, Qt::blue, 0, Qt::blue},
        {"a pixmap, read on the main thread", false, Qt::blue, 1, Qt::blue},
        {"a file that does not decode", true, QColor(), 0, Qt::green},
        {"a pixmap gone before it was read", false, QColor(), 1, Qt::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        delivered.clear();
        blurs = 0;
        int reads = 0;
        WallpaperProvider::Picture reader;
        reader.identity = QStringLiteral("file:/pictures/lake.jpg:1:2");
        reader.readsOnAnyThread = c.readsOnAnyThread;
        reader.read = [&reads, pixels = c.pixels] {
            ++reads;
            return pixels.isValid() ? filled(pixels) : QImage();
        };
        desktop = reader;

        auto provider = makeProvider();
        provide(*provider);
        EXPECT_EQ(reads, c.readsOnTheCallersTurn);
        scheduler.runReady();
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(delivered, std::vector<QColor>{c.painted});

        // Shown again, and at the next start: the blurred copy is used, the picture is not read.
        provide(*provider);
        provider = makeProvider();
        provide(*provider);
        scheduler.runReady();
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(blurs, 1);
        EXPECT_EQ(delivered.size(), 3u);
    }
}

TEST_F(WallpaperProviderTest, ABlurFinishingAfterTheProviderIsGoneDeliversNothing) {
    auto provider = makeProvider();
    provide(*provider);
    provider.reset();
    scheduler.runReady();
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace tb
