#pragma once

#include "base/Geometry.h"

#include <vector>

namespace tb {

// Where the onboarding window puts its views, in points of its content area (y down). The window
// measures the height of each stacked view (text wraps to the content width) and takes every
// position from here.
struct OnboardingLayout {
    static constexpr Size kWindowSize{800, 600};

    // The content stack: centred, its centre raised above the window's, never wider than
    // kContentMaxWidth nor closer than kContentMinMargin to the sides.
    static constexpr double kContentSpacing = 32;
    static constexpr double kContentRaise = 20;
    static constexpr double kContentMaxWidth = 480;
    static constexpr double kContentMinMargin = 60;

    static constexpr double kIconSide = 120;
    static constexpr double kIconCornerRadius = 24;
    static constexpr double kBadgeSide = 80;
    static constexpr double kCheckMarkSize = 48;

    static constexpr double kTitleFontSize = 36;
    static constexpr int kTitleMaxLines = 2;
    static constexpr double kSubtitleFontSize = 16;

    // A feature row: the emoji in a column of its own, then the title over the description.
    static constexpr double kFeatureRowSpacing = 16;
    static constexpr double kFeatureEmojiSize = 32;
    static constexpr double kFeatureEmojiWidth = 48;
    static constexpr double kFeatureGap = 16;
    static constexpr double kFeatureTextSpacing = 4;
    static constexpr double kFeatureTitleSize = 15;
    static constexpr double kFeatureDescriptionSize = 13;
    static constexpr int kFeatureDescriptionMaxLines = 2;

    static constexpr Size kButtonSize{200, 36};
    static constexpr double kButtonCornerRadius = 8;
    static constexpr double kButtonBottomMargin = 40;

    static constexpr double kDotSide = 8;
    static constexpr double kDotSpacing = 8;
    static constexpr double kDotsAboveButton = 32;
    static constexpr double kDimmedDotOpacity = 0.4;

    // The desktop picture under the window's dark layer.
    static constexpr double kBackgroundPictureOpacity = 0.3;

    // The width the stacked views are laid out in.
    [[nodiscard]] static double contentWidth(Size window);
    // The stacked views' frames, top to bottom, each centred; a view of width 0 (text, the
    // feature rows) takes the whole content width.
    [[nodiscard]] static std::vector<Rect> stack(Size window, const std::vector<Size>& sizes);
    [[nodiscard]] static Rect button(Size window);
    [[nodiscard]] static std::vector<Rect> dots(Size window, int count);
};

}  // namespace tb
