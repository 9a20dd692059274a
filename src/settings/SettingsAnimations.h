#pragma once

#include "base/Animation.h"

namespace tb {

// The animations of the settings window and of the onboarding window. Opacities run from 0
// (transparent) to 1; offsets are in points in view coordinates (y grows downwards). Where no
// curve is named, the animation is linear.
struct SettingsAnimations {
    // A view fading in while it moves into place from `offsetY`.
    struct FadeAndSlide {
        Animation opacity;
        Animation offsetY;
    };

    // --- settings window -----------------------------------------------------------------------
    // After the settings window closes, the focus goes back to the application used before.
    static constexpr Duration kFocusHandBackDelay = seconds(0.1);

    // The about pane's entrance, played once when the pane is first shown: its content fades in
    // while the icon settles from a smaller size with a slight overshoot.
    static constexpr Animation kAboutContentIn{
        .from = 0, .to = 1, .duration = seconds(0.6), .curve = TimingCurve::easeOut()};
    static constexpr Animation kAboutIconSettle{.from = 0.8,
                                                .to = 1,
                                                .duration = seconds(0.5),
                                                .delay = seconds(0.1),
                                                .curve = TimingCurve::cubicBezier(0.34, 1.56, 0.64, 1.0)};

    // --- onboarding ----------------------------------------------------------------------------
    // The page dots change to their new colours; the value is the fraction of the way from the
    // old colour to the new.
    static constexpr Animation kPageDotColours{.from = 0, .to = 1, .duration = seconds(0.3)};

    // The welcome step's entrance, timed from the start of the step: the icon fades in, then the
    // title and the subtitle rise into place from 30 points below while they fade in.
    static constexpr Animation kWelcomeIconIn{
        .from = 0, .to = 1, .duration = seconds(0.6), .delay = seconds(0.2), .curve = TimingCurve::easeOut()};
    [[nodiscard]] static constexpr FadeAndSlide welcomeTextIn(Duration delay) {
        return {{.from = 0, .to = 1, .duration = seconds(0.8), .delay = delay, .curve = TimingCurve::easeOut()},
                {.from = 30, .to = 0, .duration = seconds(0.8), .delay = delay, .curve = TimingCurve::easeOut()}};
    }
    [[nodiscard]] static constexpr FadeAndSlide welcomeTitleIn() { return welcomeTextIn(seconds(0.6)); }
    [[nodiscard]] static constexpr FadeAndSlide welcomeSubtitleIn() { return welcomeTextIn(seconds(0.8)); }

    // The other steps' entrance: the content fades in over the toolkit's default animation time
    // (0.25 s) while its views drop into place from 20 points above, one after another, 0.1 s
    // apart (`index` counts from the top).
    static constexpr Animation kStepContentIn{.from = 0, .to = 1, .duration = seconds(0.25)};
    [[nodiscard]] static constexpr FadeAndSlide stepViewIn(int index) {
        const Duration delay = index * seconds(0.1);
        return {{.from = 0, .to = 1, .duration = seconds(0.6), .delay = delay, .curve = TimingCurve::easeOut()},
                {.from = -20, .to = 0, .duration = seconds(0.6), .delay = delay, .curve = TimingCurve::easeOut()}};
    }

    // The last step's badge, timed from the start of the step: the circle grows to full size,
    // and the check mark fades in on it 0.3 s after the circle starts.
    static constexpr Animation kBadgeCircleGrow{
        .from = 0.5, .to = 1, .duration = seconds(0.6), .delay = seconds(0.3), .curve = TimingCurve::easeOut()};
    static constexpr Animation kBadgeCheckMarkIn{.from = 0, .to = 1, .duration = seconds(0.4), .delay = seconds(0.6)};

    // Finishing: the window fades out and closes, and the launcher shows 0.5 s after that.
    static constexpr Animation kWindowFadeOut{.from = 1, .to = 0, .duration = seconds(0.3)};
    static constexpr Duration kLauncherAfterFinishDelay = seconds(0.5);
};

}  // namespace tb
