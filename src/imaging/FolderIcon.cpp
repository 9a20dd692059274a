#include "imaging/FolderIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

constexpr double kGlassSide = 0.82;
constexpr double kGlassRadius = 0.21;
constexpr double kTileSide = 0.19;
constexpr double kTileGap = 0.03;
constexpr double kTileRadius = 0.2;  // of the tile side
constexpr int kColumns = 3;
constexpr int kMaxTiles = 9;

}  // namespace

int folderTileSize(int pixelSize) {
    return std::max(1, int(std::lround(kTileSide * pixelSize)));
}

QRectF folderTileRect(int index, int pixelSize) {
    const double s = pixelSize;
    const double tile = kTileSide * s;
    const double gap = kTileGap * s;
    const double grid = kColumns * tile + (kColumns - 1) * gap;
    const double origin = (s - grid) / 2;
    const int column = index % kColumns;
    const int row = index / kColumns;
    return QRectF(origin + column * (tile + gap), origin + row * (tile + gap), tile, tile);
}

QImage folderIcon(const QList<QImage>& tiles, int pixelSize) {
    if (pixelSize <= 0)
        return {};
    QImage canvas(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const double s = pixelSize;
    const double side = kGlassSide * s;
    const QRectF glass((s - side) / 2, (s - side) / 2, side, side);
    const double radius = kGlassRadius * s;
    // Frosted glass over a blurred photo: a faint dark tint keeps light photos from washing the
    // tiles out, white on top gives the milky look, brighter towards the top like a lit pane.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawRoundedRect(glass, radius, radius);
    QLinearGradient milk(glass.topLeft(), glass.bottomLeft());
    milk.setColorAt(0, QColor(255, 255, 255, 51));
    milk.setColorAt(1, QColor(255, 255, 255, 33));
    painter.setBrush(milk);
    painter.drawRoundedRect(glass, radius, radius);
    // A 1 px rim, drawn on the pixel centres inside the edge so it stays crisp.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 77), 1.0));
    painter.drawRoundedRect(glass.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const int count = std::min<int>(int(tiles.size()), kMaxTiles);
    for (int i = 0; i < count; ++i) {
        const QImage& tile = tiles[i];
        if (tile.isNull())
            continue;
        const QRectF rect = folderTileRect(i, pixelSize);
        const double tileRadius = kTileRadius * rect.width();
        QPainterPath clip;
        clip.addRoundedRect(rect, tileRadius, tileRadius);
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(rect, tile);
        painter.restore();
    }
    painter.end();
    return canvas;
}

}  // namespace tb
