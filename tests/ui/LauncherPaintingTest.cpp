#include "ui/LauncherPainting.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace tb {
namespace {

// A small picture with detail in both directions, so a seam between bands would show.
QImage smallPicture() {
    QImage picture(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
        }
    }
    return picture;
}

QImage screenSized(double ratio) {
    QImage image(static_cast<int>(1280 * ratio), static_cast<int>(720 * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    return image;
}

// Runs `drawing` on a thread of its own while every thread of Qt's shared pool is held busy: true
// when it finished, so it never handed a piece to the pool and waited for it.
bool finishesWithQtsPoolBusy(const std::function<void()>& drawing) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore hold;
    QSemaphore holding;
    for (int i = 0; i < threads; ++i) {
        pool->start([&hold, &holding] {
            holding.release();
            hold.acquire();
        });
    }
    holding.acquire(threads);
    auto drawn = std::async(std::launch::async, [&drawing] {
        drawing();
        return true;
    });
    const bool finished = drawn.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    hold.release(threads);
    pool->waitForDone();
    drawn.wait();
    return finished;
}

// Bands change where the work runs, never the picture: the same pixels as the wallpaper drawn
// whole, at 1x and 2x.
TEST(LauncherPaintingTest, TheWallpaperInBandsIsTheWallpaperDrawnWhole) {
    const QImage picture = smallPicture();
    for (const double ratio : {1.0, 2.0}) {
        const QRectF target(0, 0, 1280, 720);
        QImage banded = screenSized(ratio);
        {
            QPainter painter(&banded);
            paint::inBands(painter, target, [&] { paint::drawWallpaper(painter, picture, target); });
        }
        QImage whole = screenSized(ratio);
        {
            QPainter painter(&whole);
            paint::drawWallpaper(painter, picture, target);
        }
        EXPECT_EQ(banded, whole) << "at pixel ratio " << ratio;
    }
}

// The picture is darkened once, small, before it is scaled up: the screen looks as if the
// screenful were darkened after scaling, to within two steps of rounding (of 255).
TEST(LauncherPaintingTest, DarkeningTheSmallPictureLooksLikeDarkeningTheScreen) {
    const QImage picture = smallPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRectF target(0, 0, 1280, 720);
    QImage shown = screenSized(1);
    {
        QPainter painter(&shown);
        paint::drawWallpaper(painter, paint::darkenedWallpaper(picture), target);
    }
    QImage shadedAfter = screenSized(1);
    {
        QPainter painter(&shadedAfter);
        paint::drawWallpaper(painter, picture, target);
        painter.fillRect(target, QColor(0, 0, 0, 46));
    }
    int largest = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(shadedAfter.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
    }
    EXPECT_LE(largest, 2);
    EXPECT_TRUE(paint::darkenedWallpaper(QImage()).isNull());
}

// A clip the caller set still holds inside the bands.
TEST(LauncherPaintingTest, BandsKeepTheCallersClip) {
    QImage image = screenSized(1);
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 1280, 100));
        paint::inBands(painter, QRectF(0, 0, 1280, 720), [&] { painter.fillRect(QRect(0, 0, 1280, 720), Qt::white); });
    }
    EXPECT_EQ(image.pixelColor(10, 99), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 700), QColor(Qt::black));
}

// In bands the wallpaper is drawn on the calling thread alone: with every thread of Qt's shared
// pool held busy, a drawing that handed pieces to the pool could not finish until it were free.
TEST(LauncherPaintingTest, TheWallpaperInBandsDrawsWithoutQtsSharedPool) {
    const QImage picture = smallPicture();
    EXPECT_TRUE(finishesWithQtsPoolBusy([&picture] {
        QImage screen = screenSized(1);
        QPainter painter(&screen);
        const QRectF target(0, 0, 1280, 720);
        paint::inBands(painter, target, [&] { paint::drawWallpaper(painter, picture, target); });
    })) << "the wallpaper waited for Qt's shared thread pool";
}

// What the zoom draws, scaled, faded and clipped: icons and the search field's glass. In bands
// they are the same pixels as drawn whole, at 1x and 2x, and with Qt's shared pool held busy they
// still finish.
TEST(LauncherPaintingTest, ZoomedDrawingsInBandsAreTheSameAndNeedNoPool) {
    QImage icon(115, 115, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            icon.setPixel(x, y, qRgba((x * 37) % 200, (y * 53) % 200, ((x + y) * 11) % 200, 220));
        }
    }
    const auto draw = [&icon](QImage& screen, bool banded) {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(0.37);
        painter.translate(640, 360);
        painter.scale(1.18, 1.18);
        painter.translate(-640, -360);
        painter.setClipRect(QRectF(100.3, 120.7, 1000.2, 500.1));
        const QRectF field(420.3, 140.6, 228, 36);
        const auto glass = [&] { paint::drawGlass(painter, field, 25); };
        for (const QPointF& at : {QPointF(600.5, 300.25), QPointF(90, 110)}) {
            if (banded) {
                paint::drawImageInBands(painter, at, icon);
            } else {
                painter.drawImage(at, icon);
            }
        }
        if (banded) {
            paint::onThisThread(painter, field.adjusted(-1, -1, 1, 1), glass);
        } else {
            glass();
        }
    };
    for (const double ratio : {1.0, 2.0}) {
        icon.setDevicePixelRatio(ratio);
        QImage banded = screenSized(ratio);
        draw(banded, true);
        QImage whole = screenSized(ratio);
        draw(whole, false);
        EXPECT_EQ(banded, whole) << "at pixel ratio " << ratio;
    }

    icon.setDevicePixelRatio(1);
    EXPECT_TRUE(finishesWithQtsPoolBusy([&draw] {
        QImage screen = screenSized(1);
        draw(screen, true);
    })) << "a drawing waited for Qt's shared thread pool";
}

}  // namespace
}  // namespace tb
