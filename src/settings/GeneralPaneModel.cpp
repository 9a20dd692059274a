/*
 * Backs the general settings pane. The constructor reads the login item once, subscribes to four
 * stored settings that each rewrite their part of shown_ and publish, and then checks permissions.
 * Most setters only write to the store and let those subscriptions update shown_; launch-at-login
 * reads its result back itself. Permission rows are rechecked when the pane appears and by the
 * repeating timer until it disappears.
 */
#include "settings/GeneralPaneModel.h"

#include "config/ConfigurationManager.h"
#include "platform/LoginItem.h"
#include "settings/HotCornerSelectorGeometry.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace tb {

const std::vector<GeneralPaneModel::PinchOption>& GeneralPaneModel::pinchOptions() {
    // The order is the pop-up's item order, so an item's index maps straight to its finger count:
    // index 2 means 4 fingers.
    static const std::vector<PinchOption> options{
        {"Disabled", 0}, {"3 Fingers", 3}, {"4 Fingers", 4}, {"5 Fingers", 5}};
    return options;
}

GeneralPaneModel::GeneralPaneModel(ConfigurationManager& settings, LoginItem& loginItem, Queue& mainQueue,
                                   PermissionChecks permissions)
    : settings_(settings),
      loginItem_(loginItem),
      permissions_(std::move(permissions)),
      poll_(mainQueue, kPermissionPollInterval, [this] { checkPermissions(); }) {
    shown_.launchAtLogin = loginItem_.isEnabled();
    // Each subscription delivers the current value first, so the controls start as stored.
    subscriptions_.push_back(settings_.isLauncherFullscreen.subscribe([this](const bool& value) {
        shown_.fullScreen = value;
        publish();
    }));
    subscriptions_.push_back(settings_.pageGestureThreshold.subscribe([this](const double& value) {
        shown_.threshold = value;
        shown_.thresholdLabel = thresholdLabel(value);
        publish();
    }));
    subscriptions_.push_back(settings_.pinchFingerCount.subscribe([this](const int& value) {
        shown_.pinchFingers = value;
        shown_.pinchOptionIndex.reset();
        const auto& options = pinchOptions();
        // A stored count that no option offers, such as 6, leaves pinchOptionIndex empty while
        // pinchFingers still holds 6.
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].fingers == value) {
                shown_.pinchOptionIndex = static_cast<int>(i);
            }
        }
        publish();
    }));
    subscriptions_.push_back(settings_.hotCorners.subscribe([this](const HotCornerOptions& value) {
        shown_.corners = value;
        publish();
    }));
    checkPermissions();
}

GeneralPaneModel::~GeneralPaneModel() = default;

void GeneralPaneModel::publish() { changed.notify(); }

void GeneralPaneModel::setLaunchAtLogin(bool enabled) {
    loginItem_.setEnabled(enabled);
    // A failed registration shows as it really is rather than as asked.
    shown_.launchAtLogin = loginItem_.isEnabled();
    publish();
}

// Only writes the store; shown_.fullScreen changes when the subscription reports the new value.
void GeneralPaneModel::setFullScreen(bool fullScreen) { settings_.isLauncherFullscreen.set(fullScreen); }

// Worked: 172.5 becomes 173, 12 becomes 40, 1000 becomes 400, and NaN becomes 40.
double GeneralPaneModel::thresholdForSlider(double sliderValue) {
    if (!std::isfinite(sliderValue)) {
        return kThresholdMinimum;
    }
    // std::round takes halves away from zero.
    return std::clamp(std::round(sliderValue), kThresholdMinimum, kThresholdMaximum);
}

void GeneralPaneModel::setThreshold(double sliderValue) {
    // Unlike thresholdForSlider, a non-finite position writes nothing at all rather than the
    // minimum.
    if (!std::isfinite(sliderValue)) {
        return;
    }
    settings_.pageGestureThreshold.set(thresholdForSlider(sliderValue));
}

void GeneralPaneModel::choosePinchOption(std::optional<int> index) {
    const auto& options = pinchOptions();
    int fingers = 0;
    // Index 1 stores 3 fingers; none, -1 or 4 stores 0, which turns the pinch off.
    if (index && *index >= 0 && *index < static_cast<int>(options.size())) {
        fingers = options[static_cast<std::size_t>(*index)].fingers;
    }
    settings_.pinchFingerCount.set(fingers);
}

void GeneralPaneModel::toggleCorner(HotCornerOptions::Corner corner) {
    // Reads the stored set rather than shown_, so the toggle acts on the store's latest value.
    settings_.hotCorners.set(HotCornerSelectorGeometry::toggled(settings_.hotCorners.get(), corner));
}

void GeneralPaneModel::paneAppeared() {
    // Checking before the timer starts updates the rows at once instead of a second later.
    checkPermissions();
    poll_.start();
}

void GeneralPaneModel::paneDisappeared() { poll_.stop(); }

void GeneralPaneModel::checkPermissions() {
    // An empty check function counts as granted, so its row never shows.
    const bool touchpadMissing = permissions_.touchpad && !permissions_.touchpad();
    const bool hotCornersMissing = permissions_.hotCorners && !permissions_.hotCorners();
    // Publishes only when a row's visibility flips, so the poll stays quiet while nothing changes.
    if (touchpadMissing != shown_.touchpadRowShown || hotCornersMissing != shown_.hotCornerRowShown) {
        shown_.touchpadRowShown = touchpadMissing;
        shown_.hotCornerRowShown = hotCornersMissing;
        publish();
    }
}

QString GeneralPaneModel::thresholdLabel(double threshold) {
    // 172.6 shows as "173 px", because the value is rounded, not truncated.
    return QStringLiteral("%1 px").arg(static_cast<long long>(std::round(threshold)));
}

bool inputDevicesReadable(const QString& folder) {
    const QDir input(folder);
    // QDir::System is needed because device nodes are not regular files; the names are sorted, and
    // the scan stops at the first device that opens.
    for (const QString& name : input.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files, QDir::Name)) {
        const QByteArray path = QFile::encodeName(input.filePath(name));
        // Opening is the real test: the mode bits do not tell about ACLs a login session adds.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

}  // namespace tb
