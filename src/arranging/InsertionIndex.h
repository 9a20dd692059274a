#pragma once

#include "base/Geometry.h"
#include "launcher/GridMetrics.h"

#include <optional>

namespace tb::arranging {

// Where a dragged item would be inserted for a pointer position in a grid. In the main grid
// only the gaps between items, the right inset and the space outside the items reorder (the
// middle of an item is where folders are made); in a folder a band at each side of an item
// reorders too.
struct InsertionQuery {
    grid::FlowLayoutParams layout;
    double boundsWidth = 0;
    Point point;
    int itemCount = 0;
    bool sameSourcePage = false;  // the dragged item itself is on the shown page
    bool folderGrid = false;
};

// The index, or none when the pointer rests over an item slot.
[[nodiscard]] std::optional<int> insertionIndex(const InsertionQuery& query);

// Whether a point is in the middle of an item's frame: the frame less min(14, 22 %) of its width
// and height at each side. Over an open folder's grid, or with the item carried out of its page,
// only this middle part counts as "on the item".
[[nodiscard]] bool isInItemCentre(const Rect& frame, Point point);

}  // namespace tb::arranging
