#pragma once

#include "base/Geometry.h"

#include <algorithm>

namespace tb::grid {

// The grid's size in items: columns across, rows down.
struct GridSize {
    int columns = 1;
    int rows = 1;
    friend bool operator==(const GridSize&, const GridSize&) = default;
};

// The parameters a flow layout lays items out with: every item has the same size, rows are
// separated by the line spacing, items within a row by the interitem spacing, and the whole
// section sits inside the insets.
struct FlowLayoutParams {
    Size itemSize;
    double interitemSpacing = 0;
    double lineSpacing = 0;
    EdgeInsets sectionInset;
    friend bool operator==(const FlowLayoutParams&, const FlowLayoutParams&) = default;
};

enum class GridKind { main, folder };

// Height of the band under each icon that holds the gap and the title.
inline constexpr double kTitleBand = 34;
// The icon sits this far below its cell's top.
inline constexpr double kIconTopInCell = 8;
inline constexpr double kSmallestIcon = 32;
// The folder grid never grows beyond this many columns or rows.
inline constexpr int kFolderGridCap = 20;

// A grid setting as a count: truncated, and never below 1.
[[nodiscard]] int gridCount(double setting);
[[nodiscard]] GridSize configuredGrid(double columnsSetting, double rowsSetting);

// The main grid's base horizontal inset for a width and a column count.
[[nodiscard]] double mainHorizontalBaseInset(double width, int columns);

// The icon size the main grid's rule gives for these bounds and this grid.
[[nodiscard]] int referenceIconSize(Size bounds, GridSize grid);

// How many columns and rows of icons of size `iconSize` fit into the open folder's bounds.
[[nodiscard]] GridSize fitFolderGrid(double iconSize, Size bounds);

// The folder grid for these bounds, from the reference icon size of the configured grid.
[[nodiscard]] GridSize folderGridFor(Size bounds, GridSize configured);

// The values the flow layouts start with, before the first applyGridLayout.
[[nodiscard]] FlowLayoutParams initialFlowLayout();

// Item size, spacings and insets of a grid of these bounds. `configured` is the grid from the
// settings; the folder grid derives its own size from it.
[[nodiscard]] FlowLayoutParams applyGridLayout(GridKind kind, Size bounds, GridSize configured);

// A view size change that calls for rebuilding the pages rather than only re-applying the flow
// layout: no size known yet, or a change of more than 5 % in either direction.
[[nodiscard]] bool needsFullRelayout(Size lastSize, Size newSize);

// Where a cell of this frame draws its icon: a square as wide as the cell, less the title band
// under it, centred across, kIconTopInCell below the cell's top.
[[nodiscard]] inline Rect iconFrameInCell(const Rect& cellFrame) {
    const double side = std::max(0.0, std::min(cellFrame.size.width, cellFrame.size.height - kTitleBand));
    return Rect::make(cellFrame.midX() - side / 2, cellFrame.minY() + kIconTopInCell, side, side);
}

}  // namespace tb::grid
