/*
 * Lays out the page indicator's row of dots, centred in the bounds, and maps a point back to a
 * dot. For example, 3 pages need a row 8 + 2 × 18 = 44 wide, and in bounds 100 wide the first dot
 * starts at x = 28.
 */
#include "launcher/PageIndicatorGeometry.h"

#include <algorithm>

namespace tb {

Size PageIndicatorGeometry::intrinsicSize(int numberOfPages) {
    // Height is at least 20. With 0 pages the width still comes out at one dot, 8.
    return {(kDotSize + kDotSpacing) * std::max(0, numberOfPages - 1) + kDotSize, std::max(kDotSize + 8, 20.0)};
}

double PageIndicatorGeometry::firstDotX(int numberOfPages, double boundsWidth) {
    return (boundsWidth - (kDotSize + (kDotSize + kDotSpacing) * (numberOfPages - 1))) / 2;
}

Rect PageIndicatorGeometry::dotRect(int index, int numberOfPages, Size bounds) {
    const double x = firstDotX(numberOfPages, bounds.width) + index * (kDotSize + kDotSpacing);
    return Rect::make(x, bounds.height / 2 - kDotSize / 2, kDotSize, kDotSize);
}

std::optional<int> PageIndicatorGeometry::dotAt(Point point, int numberOfPages, Size bounds) {
    if (numberOfPages <= 0) {
        return std::nullopt;
    }
    const double x0 = firstDotX(numberOfPages, bounds.width);
    for (int i = 0; i < numberOfPages; ++i) {
        // A full-height column per dot, so only x decides the hit. The 10-point gaps between dots
        // hit nothing.
        const Rect column = Rect::make(x0 + i * (kDotSize + kDotSpacing), 0, kDotSize, bounds.height);
        if (column.contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace tb
