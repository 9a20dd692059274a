#pragma once

#include "base/Animation.h"
#include "base/Lifetime.h"
#include "base/Queue.h"
#include "settings/SettingsAnimations.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tb {

class ConfigurationManager;

// One row of the features step.
struct OnboardingFeature {
    QString emoji;
    QString title;
    QString description;

    friend bool operator==(const OnboardingFeature&, const OnboardingFeature&) = default;
};

// The views a step stacks, top to bottom.
enum class OnboardingElement { icon, title, subtitle, features, badge };

// A page dot's colour: the accent colour for the current step, dimmed for the others.
enum class OnboardingDot { accent, dimmed };

// Everything one step shows, and how its views come in (timed from the start of the step).
struct OnboardingStep {
    int index = 0;
    QString title;
    QString subtitle;
    QString buttonTitle;
    std::vector<OnboardingElement> elements;
    // Only the features step has rows.
    std::vector<OnboardingFeature> features;
    // One entrance per element, in the order of `elements`; an entrance that only fades has an
    // offset animation from 0 to 0.
    std::vector<SettingsAnimations::FadeAndSlide> entrances;
    // The whole stack's opacity while its views come in; none when only the views fade.
    std::optional<Animation> contentOpacity;
    std::array<OnboardingDot, 3> dots{};
};

// The window the onboarding drives. It builds a step's views, recolours the dots over
// SettingsAnimations::kPageDotColours and plays the step's entrances; it fades itself out with
// the animation it is given and closes when told. Closing by the user is reported back through
// OnboardingModel::windowClosed.
class OnboardingView {
public:
    virtual ~OnboardingView() = default;
    virtual void showStep(const OnboardingStep& step) = 0;
    virtual void fadeOut(const Animation& fade) = 0;
    virtual void close() = 0;
};

// The first-run introduction: three steps (welcome, features, completion) that one button walks
// through, forwards only. The third press completes it: the setting is stored before anything
// moves, so quitting during the fade cannot bring the introduction back; then the window fades,
// closes, and the launcher shows a moment later. Closing the window without finishing leaves the
// setting as it was, so the next start shows the introduction again. Main thread only.
class OnboardingModel {
public:
    static constexpr int kTotalSteps = 3;
    inline static const QString kProductName = QStringLiteral("Tilebloom");

    enum class Phase { notStarted, showing, finishing, closed };

    struct Environment {
        Queue& mainQueue;
        ConfigurationManager& settings;
        // Shows the launcher once the window has faded and closed.
        std::function<void()> showLauncher;
    };

    OnboardingModel(OnboardingView& view, Environment environment);

    // Shows the first step.
    void start();
    // The button (or Return): the next step, or finishing on the last one. Ignored once
    // finishing has begun or the window is closed, so a repeated Return cannot finish twice.
    void continuePressed();
    // The person closed the window.
    void windowClosed();

    [[nodiscard]] int currentStep() const { return currentStep_; }
    [[nodiscard]] Phase phase() const { return phase_; }
    // "step0", "step1", "step2" while the window is up (fading included), "none" otherwise.
    [[nodiscard]] QString stateText() const;

    // What step `index` (0 to kTotalSteps - 1) shows.
    [[nodiscard]] static OnboardingStep step(int index);
    [[nodiscard]] static std::vector<OnboardingFeature> features();

private:
    void finish();

    OnboardingView& view_;
    Environment environment_;
    int currentStep_ = 0;
    Phase phase_ = Phase::notStarted;
    LifetimeGuard lifetime_;
};

// The toolkit has no light or dark scheme to ask for: a window colour darker than mid-grey means
// the dark appearance. `lightness` runs from 0 (black) to 1 (white).
[[nodiscard]] constexpr bool isDarkAppearance(double windowColourLightness) {
    return windowColourLightness < 0.5;
}

}  // namespace tb
