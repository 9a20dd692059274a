#pragma once

#include "base/Animation.h"
#include "base/Geometry.h"

#include <algorithm>
#include <optional>

namespace tb {

// The arranging animations: the bubble that grows on an application while a dragged one rests
// on it, and the open folder's panel with the launcher's chrome around it. Opacities run from
// 0 (transparent) to 1; offsets are in points in view coordinates (y grows downwards).
struct ArrangingAnimations {
    // --- folder-creation bubble ------------------------------------------------------------------
    // Grows on the target icon, holds, then fades; a folder is made when the fade ends. No curve
    // is named for the hold and the fades: linear.
    struct BubbleGrowth {
        Animation scale;
        Animation opacity;
    };
    static constexpr BubbleGrowth kBubbleGrow{
        .scale = {.from = 0.5, .to = 1, .duration = seconds(0.5), .curve = TimingCurve::easeOut()},
        .opacity = {.from = 0, .to = 1, .duration = seconds(0.5), .curve = TimingCurve::easeOut()},
    };
    static constexpr Animation kBubbleHold{.from = 1, .to = 1, .duration = seconds(0.5)};
    static constexpr Animation kBubbleFade{.from = 1, .to = 0, .duration = seconds(0.2)};
    // The pointer left the target before the fade began: the bubble goes from whatever opacity
    // it has, and no folder is made.
    [[nodiscard]] static constexpr Animation bubbleCancel(double fromOpacity) {
        return {.from = fromOpacity, .to = 0, .duration = seconds(0.1)};
    }
    // The bubble's opacity through grow, hold and fade, timed from the start of the growth: a
    // drop counts as on the bubble while it is visibly there (above 0.05).
    [[nodiscard]] static AnimationSequence bubbleOpacity() { return {{kBubbleGrow.opacity, kBubbleHold, kBubbleFade}}; }
    static constexpr double kBubbleVisibleOpacity = 0.05;

    // --- open folder panel ---------------------------------------------------------------------
    // Without a rectangle to grow from or shrink into, the panel scales from or to this.
    static constexpr double kPanelScaleWithoutRect = 0.1;

    // The panel's scale at the rectangle it grows from or shrinks into (a folder icon, in the
    // same coordinates as the panel's frame): the largest that fits the rectangle.
    [[nodiscard]] static double panelScale(const std::optional<Rect>& rect, const Rect& panel) {
        if (!rect || panel.isEmpty()) {
            return kPanelScaleWithoutRect;
        }
        return std::min(rect->size.height / panel.size.height, rect->size.width / panel.size.width);
    }

    // The panel moves, scales and fades together. `travel` is the fraction of the way from the
    // panel's starting centre to its ending centre; without a rectangle it stays where it is.
    struct PanelMotion {
        Animation travel;
        Animation scale;
        Animation opacity;
    };

    // Present: out of the folder's icon (`source`, in the coordinates of the panel's frame) with
    // a slight overshoot. Without a source the panel grows in place from
    // kPanelScaleWithoutRect, so it still ends fully shown.
    [[nodiscard]] static PanelMotion panelPresent(const std::optional<Rect>& source, const Rect& panel) {
        const auto motion = [](double from, double to) {
            return Animation{.from = from,
                             .to = to,
                             .duration = seconds(0.24),
                             .curve = TimingCurve::cubicBezier(0.34, 1.56, 0.64, 1.0)};
        };
        return {motion(source ? 0 : 1, 1), motion(panelScale(source, panel), 1), motion(0, 1)};
    }
    // Timed from the start of the present: the panel's header slides down into place while it
    // fades in, and the folder's grid fades in a little later.
    struct HeaderMotion {
        Animation opacity;
        Animation offsetY;
    };
    static constexpr HeaderMotion kHeaderIn{
        .opacity =
            {.from = 0, .to = 1, .duration = seconds(0.18), .delay = seconds(0.09), .curve = TimingCurve::easeOut()},
        .offsetY =
            {.from = -20, .to = 0, .duration = seconds(0.18), .delay = seconds(0.09), .curve = TimingCurve::easeOut()},
    };
    static constexpr Animation kGridIn{
        .from = 0, .to = 1, .duration = seconds(0.15), .delay = seconds(0.12), .curve = TimingCurve::easeOut()};

    // Dismiss, timed from its start: the grid fades at once, the header after 0.03 s, and the
    // panel shrinks into the folder's icon (or in place) after 0.06 s; the panel is hidden when
    // its motion ends.
    static constexpr Animation kGridOut{.from = 1, .to = 0, .duration = seconds(0.09), .curve = TimingCurve::easeIn()};
    static constexpr HeaderMotion kHeaderOut{
        .opacity =
            {.from = 1, .to = 0, .duration = seconds(0.09), .delay = seconds(0.03), .curve = TimingCurve::easeIn()},
        .offsetY =
            {.from = 0, .to = -20, .duration = seconds(0.09), .delay = seconds(0.03), .curve = TimingCurve::easeIn()},
    };
    [[nodiscard]] static PanelMotion panelDismiss(const std::optional<Rect>& target, const Rect& panel) {
        const auto motion = [](double from, double to) {
            return Animation{.from = from,
                             .to = to,
                             .duration = seconds(0.18),
                             .delay = seconds(0.06),
                             .curve = TimingCurve::cubicBezier(0.42, 0, 0.58, 1.0)};
        };
        return {motion(0, target ? 1 : 0), motion(1, panelScale(target, panel)), motion(1, 0)};
    }

    // --- the launcher's chrome around the folder --------------------------------------------------
    // Opening: the search field, the menu button, the main grid and the page dots fade out; when
    // that ends the page dots come back, now under the panel.
    static constexpr Animation kChromeOut{
        .from = 1, .to = 0, .duration = seconds(0.3), .curve = TimingCurve::easeOut()};
    static constexpr Animation kPageDotsUnderPanel{
        .from = 0, .to = 1, .duration = seconds(0.18), .curve = TimingCurve::easeOut()};
    // Closing: the page dots fade out while the panel is dismissed, then all the chrome fades
    // back in.
    static constexpr Animation kPageDotsOut{
        .from = 1, .to = 0, .duration = seconds(0.18), .curve = TimingCurve::easeIn()};
    static constexpr Animation kChromeIn{.from = 0, .to = 1, .duration = seconds(0.18), .curve = TimingCurve::easeIn()};
};

}  // namespace tb
