#pragma once

#include "settings/OnboardingModel.h"

#include <QIcon>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>

class QWidget;

namespace tb {

class ConfigurationManager;
class Scheduler;

// The first-run introduction's window: 800 × 600, fixed, with a close button only, centred on
// the screen under the pointer. It paints the screen's desktop picture under a dark frosted layer
// itself (so it looks right without a compositor), draws each step's views as pictures and moves
// them with the animations the model hands over, sampled on the scheduler's clock. The button,
// and Return on any step, go to OnboardingModel, which this window owns. Main thread only.
class OnboardingWindow final : public OnboardingView {
public:
    struct Hooks {
        // The blurred desktop picture of the screen at this rectangle (root coordinates).
        std::function<void(const QRect& screen, std::function<void(const QImage& blurred)> deliver)> wallpaper;
        // Take the keyboard focus and come to the front, as the window manager allows.
        std::function<void(unsigned long windowId)> activate;
        // Called once the finished introduction has faded and closed, a moment later.
        std::function<void()> showLauncher;
        // The application's icon for the welcome step.
        QIcon icon;
    };

    OnboardingWindow(Scheduler& scheduler, ConfigurationManager& settings, Hooks hooks);
    ~OnboardingWindow() override;
    OnboardingWindow(const OnboardingWindow&) = delete;
    OnboardingWindow& operator=(const OnboardingWindow&) = delete;

    // Shows the first step, centred on the screen under the pointer, in front and focused.
    void show();

    [[nodiscard]] QWidget* widget() const;
    [[nodiscard]] OnboardingModel& model();
    [[nodiscard]] const OnboardingModel& model() const;
    // An entrance, a dot colour change or the fade still moves.
    [[nodiscard]] bool isAnimating() const;
    // Shown and holding the keyboard focus.
    [[nodiscard]] bool isActive() const;
    // The dark layer and light text are in use (the palette's window colour is dark).
    [[nodiscard]] bool isDark() const;

    // OnboardingView
    void showStep(const OnboardingStep& step) override;
    void fadeOut(const Animation& fade) override;
    void close() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
