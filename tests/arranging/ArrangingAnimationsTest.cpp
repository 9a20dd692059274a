/*
 * Tests the timing curves of the rearranging mode by sampling each animation with valueAt at
 * chosen times: the bubble's opacity and its cancel fade, and the panel's present and dismiss
 * motions with or without a source rectangle.
 */
#include "arranging/ArrangingAnimations.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

// The bubble counts as visible while its opacity exceeds kBubbleVisibleOpacity. The table puts the
// crossing between 0.005 and 0.02 s on the way up and between 1.18 and 1.195 s on the way down, in
// a 1.2 s sequence.
TEST(ArrangingAnimationsTest, TheBubbleCountsAsThereFromEarlyInItsGrowthUntilLateInItsFade) {
    const AnimationSequence opacity = ArrangingAnimations::bubbleOpacity();
    EXPECT_EQ(opacity.endTime(), seconds(1.2));
    const struct {
        double at;
        bool visible;
    } cases[] = {
        {0, false},   {0.005, false}, {0.02, true}, {0.5, true}, {1.0, true},
        {1.18, true}, {1.195, false}, {1.2, false}, {2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opacity.valueAt(seconds(c.at)) > ArrangingAnimations::kBubbleVisibleOpacity, c.visible) << c.at;
    }
    // The cancel fade starts from the opacity it is given and reaches 0 by 0.1 s.
    EXPECT_EQ(ArrangingAnimations::bubbleCancel(0.6).valueAt(Duration::zero()), 0.6);
    EXPECT_EQ(ArrangingAnimations::bubbleCancel(0.6).valueAt(seconds(0.1)), 0);
}

// The start scale is the smaller ratio of icon to panel size. For the narrow icon, min(40/800,
// 90/600) gives 0.05. For the flat icon, min(400/800, 30/600) also gives 0.05. Without a source,
// travel starts at 1 and the scale starts at kPanelScaleWithoutRect.
TEST(ArrangingAnimationsTest, ThePanelGrowsOutOfTheFolderIconAndEndsFullyShownWithOrWithoutOne) {
    const Rect panel = Rect::make(100, 150, 800, 600);
    const struct {
        const char* name;
        std::optional<Rect> source;
        double startScale;
        double startTravel;
    } cases[] = {
        {"from an icon", Rect::make(10, 10, 80, 90), 0.1, 0},  // the smaller of 90 / 600 and 80 / 800
        {"from a narrow icon", Rect::make(10, 10, 40, 90), 0.05, 0},
        {"from a flat icon", Rect::make(10, 10, 400, 30), 0.05, 0},
        {"without a source", std::nullopt, ArrangingAnimations::kPanelScaleWithoutRect, 1},
    };
    for (const auto& c : cases) {
        const auto motion = ArrangingAnimations::panelPresent(c.source, panel);
        EXPECT_DOUBLE_EQ(motion.scale.valueAt(Duration::zero()), c.startScale) << c.name;
        EXPECT_EQ(motion.travel.valueAt(Duration::zero()), c.startTravel) << c.name;
        EXPECT_EQ(motion.opacity.valueAt(Duration::zero()), 0) << c.name;
        // A slight overshoot on the way, then exactly in place, full size and opaque.
        EXPECT_GT(motion.scale.valueAt(seconds(0.12)), 1) << c.name;
        const Duration end = seconds(0.24);
        EXPECT_EQ(motion.scale.valueAt(end), 1) << c.name;
        EXPECT_EQ(motion.travel.valueAt(end), 1) << c.name;
        EXPECT_EQ(motion.opacity.valueAt(end), 1) << c.name;
    }
}

TEST(ArrangingAnimationsTest, DismissFadesTheGridThenTheHeaderThenShrinksThePanel) {
    const Rect panel = Rect::make(100, 150, 800, 600);
    const auto into = ArrangingAnimations::panelDismiss(Rect::make(0, 0, 80, 60), panel);
    const auto inPlace = ArrangingAnimations::panelDismiss(std::nullopt, panel);
    EXPECT_EQ(ArrangingAnimations::kGridOut.endTime(), seconds(0.09));
    EXPECT_EQ(ArrangingAnimations::kHeaderOut.opacity.valueAt(seconds(0.03)), 1);  // not yet started
    EXPECT_EQ(ArrangingAnimations::kHeaderOut.opacity.endTime(), seconds(0.12));
    for (const auto* motion : {&into, &inPlace}) {
        EXPECT_EQ(motion->scale.valueAt(seconds(0.06)), 1);  // waits for the grid and the header
        EXPECT_EQ(motion->opacity.endTime(), seconds(0.24));
        EXPECT_EQ(motion->opacity.valueAt(seconds(0.24)), 0);
    }
    EXPECT_DOUBLE_EQ(into.scale.valueAt(seconds(0.24)), 0.1);
    EXPECT_EQ(into.travel.valueAt(seconds(0.24)), 1);
    EXPECT_DOUBLE_EQ(inPlace.scale.valueAt(seconds(0.24)), ArrangingAnimations::kPanelScaleWithoutRect);
    EXPECT_EQ(inPlace.travel.valueAt(seconds(0.24)), 0);
}

}  // namespace
}  // namespace tb
