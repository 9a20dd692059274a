#include "imaging/FolderIcon.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace tb {
namespace {

QImage solid(QColor colour, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Nine easily told apart colours for the nine places, and three more that must never show.
const QList<QColor> kPlaceColours = {QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                     QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255),
                                     QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(0, 0, 128)};
const QList<QColor> kExtraColours = {QColor(10, 20, 30), QColor(200, 100, 50), QColor(50, 200, 100)};

bool imageContains(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

TEST(FolderIconTest, PlacesNineTilesRowByRowAndDropsTheRest) {
    for (const int size : {60, 200}) {
        SCOPED_TRACE(size);
        const int tileSize = folderTileSize(size);
        EXPECT_EQ(tileSize, qRound(0.19 * size));
        QList<QImage> tiles;
        for (const QColor& colour : kPlaceColours + kExtraColours) tiles << solid(colour, tileSize);
        const QImage icon = folderIcon(tiles, size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(icon.format(), QImage::Format_ARGB32_Premultiplied);

        const double s = size;
        for (int j = 0; j < 9; ++j) {
            // Tile j at column j % 3, row j / 3, of side 0.19 S with gaps of 0.03 S, grid centred.
            const double left = (s - 0.63 * s) / 2 + (j % 3) * 0.22 * s;
            const double top = (s - 0.63 * s) / 2 + (j / 3) * 0.22 * s;
            const QPoint centre(int(left + 0.095 * s), int(top + 0.095 * s));
            EXPECT_EQ(icon.pixelColor(centre), kPlaceColours[j]) << "tile " << j;
            // The tile's own corner is rounded off: the glass shows there, not the tile.
            EXPECT_NE(icon.pixelColor(int(left), int(top)), kPlaceColours[j]) << "tile " << j;
            // Its edge midpoints are inside.
            EXPECT_EQ(icon.pixelColor(int(left + 0.095 * s), int(top) + 1), kPlaceColours[j]) << "tile " << j;
        }
        // Between tiles: glass.
        const QColor gap = icon.pixelColor(int(0.185 * s + 0.19 * s + 0.015 * s), int(s / 2));
        EXPECT_FALSE(kPlaceColours.contains(gap));
        EXPECT_GT(gap.alpha(), 0);
        for (const QColor& extra : kExtraColours) EXPECT_FALSE(imageContains(icon, extra));
    }
}

TEST(FolderIconTest, TheGlassIsARoundedTranslucentSquareAndNothingLiesOutsideIt) {
    const int size = 100;
    const QImage empty = folderIcon({}, size);
    ASSERT_EQ(empty.size(), QSize(size, size));
    const QColor middle = empty.pixelColor(50, 50);
    EXPECT_GT(middle.alpha(), 20);                   // visible
    EXPECT_LT(middle.alpha(), 160);                  // but the photo shows through
    EXPECT_EQ(empty.pixelColor(10, 10).alpha(), 0);  // the glass's corner is rounded off (radius 21)
    EXPECT_GT(empty.pixelColor(10, 50).alpha(), 0);  // its edge is not
    EXPECT_GT(empty.pixelColor(50, 89).alpha(), 0);

    // Oversized tiles and more than nine of them stay inside the glass square (9 … 91).
    QList<QImage> tiles;
    for (int i = 0; i < 12; ++i) tiles << solid(Qt::red, 64);
    const QImage full = folderIcon(tiles, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (x >= 9 && x < 91 && y >= 9 && y < 91)
                continue;
            ASSERT_EQ(full.pixelColor(x, y).alpha(), 0) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace tb
