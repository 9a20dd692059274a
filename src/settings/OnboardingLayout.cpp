/*
 * Computes the onboarding window's frames from its size alone. stack centres a column of views,
 * button pins the button near the bottom, and dots puts the page dots in a row just above the
 * button.
 */
#include "settings/OnboardingLayout.h"

#include <algorithm>

namespace tb {

double OnboardingLayout::contentWidth(Size window) {
    // An 800-point window gives min(480, 680) = 480; a 100-point window would give −20, which is
    // clamped to 0.
    return std::max(0.0, std::min(kContentMaxWidth, window.width - 2 * kContentMinMargin));
}

std::vector<Rect> OnboardingLayout::stack(Size window, const std::vector<Size>& sizes) {
    const double width = contentWidth(window);
    double total = 0;
    for (const Size& size : sizes) {
        total += size.height;
    }
    if (!sizes.empty()) {
        total += kContentSpacing * static_cast<double>(sizes.size() - 1);
    }
    // In the 800 × 600 window, heights 120, 44 and 40 total 268 with spacing, so the stack starts
    // at y = 300 − 20 − 134 = 146.
    double y = window.height / 2 - kContentRaise - total / 2;
    std::vector<Rect> frames;
    frames.reserve(sizes.size());
    for (const Size& size : sizes) {
        const double w = size.width > 0 ? std::min(size.width, width) : width;
        frames.push_back(Rect::make((window.width - w) / 2, y, w, size.height));
        y += size.height + kContentSpacing;
    }
    return frames;
}

Rect OnboardingLayout::button(Size window) {
    return Rect::make((window.width - kButtonSize.width) / 2, window.height - kButtonBottomMargin - kButtonSize.height,
                      kButtonSize.width, kButtonSize.height);
}

std::vector<Rect> OnboardingLayout::dots(Size window, int count) {
    std::vector<Rect> frames;
    if (count <= 0) {
        return frames;
    }
    // With three dots in that window, the row is 40 wide, the dots' bottoms sit at 492 above a
    // button at y 524, and the row starts at x = 380.
    const double rowWidth = count * kDotSide + (count - 1) * kDotSpacing;
    const double bottom = button(window).minY() - kDotsAboveButton;
    double x = (window.width - rowWidth) / 2;
    for (int i = 0; i < count; ++i) {
        frames.push_back(Rect::make(x, bottom - kDotSide, kDotSide, kDotSide));
        x += kDotSide + kDotSpacing;
    }
    return frames;
}

}  // namespace tb
