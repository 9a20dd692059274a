#pragma once

#include "base/Geometry.h"

#include <optional>

namespace tb {

// The page indicator's row of dots: its natural size, where each dot is drawn and which dot a
// click selects. Dots are 8 points wide, 10 points apart, centred in the bounds.
class PageIndicatorGeometry {
public:
    static constexpr double kDotSize = 8;
    static constexpr double kDotSpacing = 10;

    [[nodiscard]] static Size intrinsicSize(int numberOfPages);
    [[nodiscard]] static Rect dotRect(int index, int numberOfPages, Size bounds);
    // The dot whose column (its width, the full height of the bounds) holds the point.
    [[nodiscard]] static std::optional<int> dotAt(Point point, int numberOfPages, Size bounds);

private:
    [[nodiscard]] static double firstDotX(int numberOfPages, double boundsWidth);
};

}  // namespace tb
