#pragma once

#include "base/Queue.h"
#include "base/RepeatingTimer.h"
#include "base/Signal.h"
#include "base/Subscription.h"
#include "config/HotCornerOptions.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tb {

class ConfigurationManager;
class LoginItem;

// The general pane: what each control shows, mirrored live from the settings store, and what
// each control writes. The permission rows show only while their permission is missing, checked
// at once and then every second while the pane is on screen. Main thread only.
class GeneralPaneModel {
public:
    static constexpr double kThresholdMinimum = 40;
    static constexpr double kThresholdMaximum = 400;
    static constexpr int kThresholdTickCount = 12;
    static constexpr Duration kPermissionPollInterval = seconds(1.0);

    struct PinchOption {
        const char* title;  // English text
        int fingers;        // the item's tag; 0 turns the pinch off
    };
    [[nodiscard]] static const std::vector<PinchOption>& pinchOptions();

    // The two permissions the triggers need: reading the touchpad (the pinch) and watching the
    // pointer (hot corners). Each check answers true when granted.
    struct PermissionChecks {
        std::function<bool()> touchpad;
        std::function<bool()> hotCorners;
    };

    // What the controls show.
    struct Shown {
        bool launchAtLogin = false;
        bool fullScreen = false;
        double threshold = 150;
        QString thresholdLabel;
        int pinchFingers = 0;
        std::optional<int> pinchOptionIndex;  // none when the stored count is not offered
        HotCornerOptions corners;
        bool touchpadRowShown = false;
        bool hotCornerRowShown = false;
    };

    GeneralPaneModel(ConfigurationManager& settings, LoginItem& loginItem, Queue& mainQueue,
                     PermissionChecks permissions);
    GeneralPaneModel(const GeneralPaneModel&) = delete;
    GeneralPaneModel& operator=(const GeneralPaneModel&) = delete;
    ~GeneralPaneModel();

    [[nodiscard]] const Shown& shown() const { return shown_; }
    // After every change of what the controls show.
    Signal<> changed;

    // --- what the controls write -------------------------------------------------------------------
    void setLaunchAtLogin(bool enabled);
    void setFullScreen(bool fullScreen);
    // A slider position; the store gets it rounded (halves away from zero) within 40…400.
    void setThreshold(double sliderValue);
    // The pop-up's item index; none when nothing is selected (the pinch is then off).
    void choosePinchOption(std::optional<int> index);
    // A click on a corner of the selector.
    void toggleCorner(HotCornerOptions::Corner corner);

    // --- the pane on screen ---------------------------------------------------------------------
    void paneAppeared();
    void paneDisappeared();
    [[nodiscard]] bool isPolling() const { return poll_.isRunning(); }

    // "173 px": the label beside the slider.
    [[nodiscard]] static QString thresholdLabel(double threshold);
    // The slider's value as the store takes it: rounded, halves away from zero, then 40…400.
    [[nodiscard]] static double thresholdForSlider(double sliderValue);

private:
    void checkPermissions();
    void publish();

    ConfigurationManager& settings_;
    LoginItem& loginItem_;
    PermissionChecks permissions_;
    Shown shown_;
    std::vector<Subscription> subscriptions_;
    RepeatingTimer poll_;
};

// True when some evdev device under `folder` (event*) can be opened for reading; the touchpad
// pinch needs that (on most systems: membership in the `input` group).
[[nodiscard]] bool inputDevicesReadable(const QString& folder = QStringLiteral("/dev/input"));

}  // namespace tb
