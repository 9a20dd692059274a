#pragma once

#include <QImage>
#include <QList>

namespace tb {

// A folder cell's icon at S = `pixelSize`: a frosted glass square of side 0.82 S (corner radius
// 0.21 S) centred, holding up to nine application icons in a 3 × 3 grid of side 0.63 S (tiles of
// 0.19 S, gaps of 0.03 S), row by row from the top left, each clipped to a rounded square. Tiles
// beyond the ninth are not drawn. `tiles` are icons from the IconStore at round(0.19 S); other
// sizes are scaled to fit. ARGB32_Premultiplied, transparent outside the glass. Any thread.
[[nodiscard]] QImage folderIcon(const QList<QImage>& tiles, int pixelSize);

// The icon size to ask the IconStore for, for tiles of a folder icon of `pixelSize`.
[[nodiscard]] int folderTileSize(int pixelSize);

// Where tile `index` (0 … 8) lies in a folder icon of `pixelSize`.
[[nodiscard]] QRectF folderTileRect(int index, int pixelSize);

}  // namespace tb
