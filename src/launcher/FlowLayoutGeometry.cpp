/*
 * Lays out a grid with a fixed number of columns from flow-layout parameters. The constructor
 * derives how many items fit per row from the bounds width. frameOfItem, itemFrames and itemAt all
 * place items row by row from that count.
 */
#include "launcher/FlowLayoutGeometry.h"

#include <algorithm>
#include <cmath>

namespace tb {

FlowLayoutGeometry::FlowLayoutGeometry(grid::FlowLayoutParams params, double boundsWidth) : params_(params) {
    const double room = boundsWidth - params_.sectionInset.left - params_.sectionInset.right;
    const double step = params_.itemSize.width + params_.interitemSpacing;
    // Example: width 500, insets of 20 each, item width 100 and spacing 10 give room 460 and
    // floor(470 / 110) = 4. The spacing is added because a row has one gap fewer than items.
    if (step > 0 && room >= params_.itemSize.width) {
        // A small tolerance keeps a row that fits exactly from losing its last item to rounding.
        perRow_ = std::max(1, static_cast<int>(std::floor((room + params_.interitemSpacing) / step + 1e-9)));
    }
}

Rect FlowLayoutGeometry::frameOfItem(int index) const {
    // Rows fill left to right. With 4 per row, index 6 lands in row 1, column 2.
    const int row = index / perRow_;
    const int column = index % perRow_;
    const double x = params_.sectionInset.left + column * (params_.itemSize.width + params_.interitemSpacing);
    const double y = params_.sectionInset.top + row * (params_.itemSize.height + params_.lineSpacing);
    return {{x, y}, params_.itemSize};
}

std::vector<Rect> FlowLayoutGeometry::itemFrames(int count) const {
    std::vector<Rect> frames;
    frames.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        frames.push_back(frameOfItem(i));
    }
    return frames;
}

std::optional<int> FlowLayoutGeometry::itemAt(Point point, int count) const {
    const double stepX = params_.itemSize.width + params_.interitemSpacing;
    const double stepY = params_.itemSize.height + params_.lineSpacing;
    // An empty grid or a non-positive step gives no hit rather than dividing by zero.
    if (count <= 0 || stepX <= 0 || stepY <= 0) {
        return std::nullopt;
    }
    const double localX = point.x - params_.sectionInset.left;
    const double localY = point.y - params_.sectionInset.top;
    if (localX < 0 || localY < 0) {
        return std::nullopt;
    }
    const int column = static_cast<int>(std::floor(localX / stepX));
    const int row = static_cast<int>(std::floor(localY / stepY));
    if (column >= perRow_) {
        return std::nullopt;
    }
    const long long index = static_cast<long long>(row) * perRow_ + column;
    // A point in the spacing after an item, or past the last item of a partial row, gives no hit.
    // long long keeps row × perRow_ from overflowing int for points far down the grid.
    if (index >= count || !frameOfItem(static_cast<int>(index)).contains(point)) {
        return std::nullopt;
    }
    return static_cast<int>(index);
}

}  // namespace tb
