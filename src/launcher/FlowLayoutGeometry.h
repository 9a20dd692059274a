#pragma once

#include "base/Geometry.h"
#include "launcher/GridMetrics.h"

#include <optional>
#include <vector>

namespace tb {

// Where a flow layout puts its items: rows filled from the left at the interitem spacing, as
// many items per row as fit between the insets (at least one), rows at the line spacing. The
// views draw with these frames and every hit test of the grid uses them.
class FlowLayoutGeometry {
public:
    FlowLayoutGeometry(grid::FlowLayoutParams params, double boundsWidth);

    [[nodiscard]] int itemsPerRow() const { return perRow_; }
    [[nodiscard]] Rect frameOfItem(int index) const;
    [[nodiscard]] std::vector<Rect> itemFrames(int count) const;
    // The item whose frame contains the point, among `count` items.
    [[nodiscard]] std::optional<int> itemAt(Point point, int count) const;

private:
    grid::FlowLayoutParams params_;
    int perRow_ = 1;
};

}  // namespace tb
