/*
 * Turns a pointer position in a flow grid into the index where a dragged item would go, or none
 * when the pointer rests on an item; the second function tests whether a point is in an item's
 * middle.
 */
#include "arranging/InsertionIndex.h"

#include <algorithm>
#include <cmath>

namespace tb::arranging {

std::optional<int> insertionIndex(const InsertionQuery& q) {
    const grid::FlowLayoutParams& l = q.layout;
    const double iw = l.itemSize.width;
    const double ih = l.itemSize.height;
    const double s = l.interitemSpacing;
    if (iw <= 0 || ih <= 0 || q.boundsWidth <= 0) {
        return std::nullopt;
    }
    const double content = q.boundsWidth - l.sectionInset.left - l.sectionInset.right;
    // Columns that fit the content width, at least one: item width 60, spacing 20 and content 310
    // give floor(330 / 80) = 4.
    const int columns = std::max(1, static_cast<int>(std::floor((content + s) / (iw + s))));
    const double pitch = iw + s;
    const double dx = q.point.x - l.sectionInset.left;
    const double dy = q.point.y - l.sectionInset.top;
    const int n = q.itemCount;
    if (dx < 0 || dy < 0) {
        // Above or left of the insets, a folder grid fed from another page appends at the end;
        // every other case inserts at the front.
        return q.folderGrid && !q.sameSourcePage ? n : 0;
    }
    const int row = std::max(0, static_cast<int>(std::floor(dy / (ih + l.lineSpacing))));
    int f = 0;
    if (dx >= content) {
        f = (row + 1) * columns;
    } else {
        const int col = static_cast<int>(std::floor(dx / pitch));
        const double off = std::fmod(dx, pitch);
        if (!q.folderGrid) {
            // Over the item body there is no index: with pitch 80 and width 60, dx 75 lies in the
            // gap after column 0 and gives row·columns + 1, while dx 30 gives none.
            if (off <= iw) {
                return std::nullopt;
            }
            f = row * columns + std::min(columns, col + 1);
        } else {
            // With spacing 20 and width 60 the band is min(16, 13.2) = 13.2 points.
            const double zone = std::min(std::max(s / 2 + 6, 12.0), 0.22 * iw);
            if (off <= zone) {
                f = row * columns + col;
            } else if (off > iw || off >= iw - zone) {
                f = row * columns + std::min(columns, col + 1);
            } else {
                return std::nullopt;
            }
        }
    }
    // The highest index is n − 1 when the dragged item is on the shown page and n otherwise; 0 for
    // an empty grid.
    const int upper = n == 0 ? 0 : (q.sameSourcePage ? n - 1 : n);
    return std::max(0, std::min(upper, f));
}

bool isInItemCentre(const Rect& frame, Point point) {
    const double dx = std::min(14.0, 0.22 * frame.size.width);
    const double dy = std::min(14.0, 0.22 * frame.size.height);
    return frame.insetBy(dx, dy).contains(point);
}

}  // namespace tb::arranging
