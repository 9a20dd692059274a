/*
 * Runs the onboarding window as a state machine that moves from notStarted through showing and
 * finishing to closed. start shows step 0, and continuePressed advances one step until the last,
 * where it calls finish. finish stores the completed flag and fades the window; then, on the main
 * queue, it closes the window and, after a further delay, shows the launcher. step builds each
 * page's texts, elements, dots and entrance animations from its index alone.
 */
#include "settings/OnboardingModel.h"

#include "base/Text.h"
#include "config/ConfigurationManager.h"

#include <algorithm>

namespace tb {

namespace {

// An entrance that only fades: the view stays where it is.
SettingsAnimations::FadeAndSlide fadeOnly(const Animation& opacity) {
    // The slide runs from 0 to 0 with the fade's timing, so it moves nothing but ends when the
    // fade ends.
    return {opacity, Animation{.from = 0, .to = 0, .duration = opacity.duration, .delay = opacity.delay}};
}

}  // namespace

OnboardingModel::OnboardingModel(OnboardingView& view, Environment environment)
    : view_(view), environment_(std::move(environment)) {}

std::vector<OnboardingFeature> OnboardingModel::features() {
    return {
        {QStringLiteral("\U0001F680"), uiText("Quick Launch"), uiText("Access all your apps with one click")},
        {QStringLiteral("\U0001F4C1"), uiText("Smart Grouping"), uiText("Organize your apps with custom folders")},
        {QStringLiteral("\u26A1\uFE0F"), uiText("Efficient Search"), uiText("Quickly find the app you need")},
        {QStringLiteral("\U0001F3A8"), uiText("Personalization"), uiText("Customize layout and appearance settings")},
    };
}

OnboardingStep OnboardingModel::step(int index) {
    OnboardingStep step;
    // An index past the last step shows the last step, and a negative one shows the first.
    step.index = std::clamp(index, 0, kTotalSteps - 1);
    for (int dot = 0; dot < kTotalSteps; ++dot) {
        step.dots[static_cast<std::size_t>(dot)] = dot == step.index ? OnboardingDot::accent : OnboardingDot::dimmed;
    }
    switch (step.index) {
        case 0:
            step.title = uiText("Welcome to %1").arg(kProductName);
            step.subtitle = uiText("A brand new app launching experience\nMake your workflow more efficient");
            step.buttonTitle = uiText("Start");
            step.elements = {OnboardingElement::icon, OnboardingElement::title, OnboardingElement::subtitle};
            // The icon fades in first; the title and then the subtitle rise into place after it.
            step.entrances = {fadeOnly(SettingsAnimations::kWelcomeIconIn), SettingsAnimations::welcomeTitleIn(),
                              SettingsAnimations::welcomeSubtitleIn()};
            // The welcome step returns here with its own three entrances, so it skips the shared
            // stack fade and the per-view entrances below.
            return step;
        case 1:
            step.title = uiText("Powerful Features");
            step.subtitle = uiText("Explore the convenience Tilebloom brings to you");
            step.buttonTitle = uiText("Continue");
            step.elements = {OnboardingElement::title, OnboardingElement::subtitle, OnboardingElement::features};
            step.features = features();
            break;
        default:
            step.title = uiText("All Set!");
            step.subtitle =
                uiText("Setup complete, you can now start using Tilebloom\nEnjoy the new app launching experience");
            step.buttonTitle = uiText("Start Using");
            step.elements = {OnboardingElement::badge, OnboardingElement::title, OnboardingElement::subtitle};
            break;
    }
    // The later steps' views drop in one after another while the whole stack fades in.
    step.contentOpacity = SettingsAnimations::kStepContentIn;
    for (std::size_t i = 0; i < step.elements.size(); ++i) {
        // Each element gets the entrance built for its position in the stack.
        step.entrances.push_back(SettingsAnimations::stepViewIn(static_cast<int>(i)));
    }
    return step;
}

void OnboardingModel::start() {
    // A second call to start does nothing, so the first step is shown only once.
    if (phase_ != Phase::notStarted) {
        return;
    }
    phase_ = Phase::showing;
    currentStep_ = 0;
    view_.showStep(step(currentStep_));
}

void OnboardingModel::continuePressed() {
    // Presses while finishing or closed are ignored, so finish cannot run twice.
    if (phase_ != Phase::showing) {
        return;
    }
    if (currentStep_ >= kTotalSteps - 1) {
        finish();
        return;
    }
    ++currentStep_;
    view_.showStep(step(currentStep_));
}

void OnboardingModel::finish() {
    phase_ = Phase::finishing;
    // Stored (and saved by the store) before the window starts to fade.
    environment_.settings.hasCompletedOnboarding.set(true);
    const Animation fade = SettingsAnimations::kWindowFadeOut;
    view_.fadeOut(fade);
    // Closing waits for the fade's end time, and the launcher follows after a further delay; both
    // callbacks run on the main queue.
    environment_.mainQueue.asyncAfter(*fade.endTime(), lifetime_.guard([this] {
        phase_ = Phase::closed;
        view_.close();
        environment_.mainQueue.asyncAfter(SettingsAnimations::kLauncherAfterFinishDelay, lifetime_.guard([this] {
            // An empty showLauncher means nothing opens after onboarding.
            if (environment_.showLauncher) {
                environment_.showLauncher();
            }
        }));
    }));
}

void OnboardingModel::windowClosed() {
    // Closing while the finish fades changes nothing: the setting is stored and the launcher
    // still comes.
    if (phase_ == Phase::showing) {
        // Closing mid-tour leaves the completed flag unset, since only finish stores it.
        phase_ = Phase::closed;
    }
}

QString OnboardingModel::stateText() const {
    if (phase_ == Phase::showing || phase_ == Phase::finishing) {
        // While showing or finishing, the text names the current step, as in "step2"; otherwise it
        // is "none".
        return QStringLiteral("step%1").arg(currentStep_);
    }
    return QStringLiteral("none");
}

}  // namespace tb
