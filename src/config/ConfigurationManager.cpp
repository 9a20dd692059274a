/*
 * Builds the settings from the defaults store and keeps each one in step with it in both
 * directions. Each setting's save hook writes every key through saveAll. Each setting's change is
 * forwarded to one signal. Changes other processes make are read back through a weak-pointer
 * observer. The shortcut handlers send their commands to the main queue.
 */
#include "config/ConfigurationManager.h"

#include "config/LauncherCommands.h"
#include "platform/ShortcutRegistry.h"

#include <cmath>
#include <limits>

namespace tb {

namespace {

std::shared_ptr<ConfigurationManager>& sharedInstance() {
    // This stays empty until installShared is called, so shared() returns null before that.
    static std::shared_ptr<ConfigurationManager> instance;
    return instance;
}

// Doubles hold whole numbers exactly up to 2^53.
constexpr double kLargestExactWhole = 9007199254740992.0;

// A stored number kept only when it converts exactly to a double.
std::optional<double> exactDouble(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::Double:
        return stored.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong whole = stored.toLongLong();
        // A whole number whose size is above 2^53 gives nothing, so the caller falls back to its
        // default.
        if (std::abs(static_cast<double>(whole)) <= kLargestExactWhole) {
            return static_cast<double>(whole);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;  // Booleans, texts, dates and the rest are of another kind
    }
}

// A stored number kept only when it converts exactly to an int.
std::optional<int> exactInt(const QVariant& stored) {
    double number = 0;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong whole = stored.toLongLong();
        // For example, a stored 3000000000 is outside the int range, so the reader uses its
        // default of 0.
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(whole);
    }
    case QMetaType::Double:
        number = stored.toDouble();
        // A double is kept only if it is a whole number within the int range: 4.0 gives 4, but 4.5
        // gives nothing.
        if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    default:
        return std::nullopt;
    }
}

// For example, assigning 12 rows gives 9, and assigning 3 gives 5.
double clampRows(const double& value) { return std::min(std::max(5.0, value), 9.0); }
double clampColumns(const double& value) { return std::min(std::max(6.0, value), 9.0); }
// The value is rounded and then clamped: 39.6 becomes 40, 150.4 becomes 150, and 1000 becomes 400.
double validThreshold(const double& value) { return std::min(std::max(40.0, std::round(value)), 400.0); }

}  // namespace

const std::vector<ConfigurationManager::KeyInfo>& ConfigurationManager::keyTable() {
    static const std::vector<KeyInfo> table = {
        {kRowsKey, Kind::number},
        {kColumnsKey, Kind::number},
        {kFullscreenKey, Kind::boolean},
        {kHasCompletedOnboardingKey, Kind::boolean},
        {kPinchFingerCountKey, Kind::integer},
        {kHotCornersKey, Kind::integer},
        {kPageGestureThresholdKey, Kind::number},
        {kInstalledDateKey, Kind::date},
    };
    return table;
}

std::shared_ptr<ConfigurationManager> ConfigurationManager::create(std::shared_ptr<DefaultsStore> defaults,
                                                                   const Clock& clock) {
    // The constructor is private, so make_shared cannot reach it and a plain new is wrapped
    // instead.
    std::shared_ptr<ConfigurationManager> manager(new ConfigurationManager(std::move(defaults), clock));
    std::weak_ptr<ConfigurationManager> weakManager = manager;
    // The observer holds only a weak pointer, so it does not keep the manager alive, and a change
    // reported after the manager is gone does nothing. The stored Subscription ends the
    // observation when the manager is destroyed.
    manager->externalChanges_ = manager->defaults_->observeExternalChanges([weakManager] {
        if (auto strongManager = weakManager.lock()) {
            strongManager->readFromDefaults();
        }
    });
    return manager;
}

void ConfigurationManager::installShared(std::shared_ptr<ConfigurationManager> manager) {
    // Replacing the instance drops this slot's reference to the previous one.
    sharedInstance() = std::move(manager);
}

std::shared_ptr<ConfigurationManager> ConfigurationManager::shared() { return sharedInstance(); }

// Each save hook passes its own key to saveAll. Only rows, columns and the threshold get a
// validator.
ConfigurationManager::ConfigurationManager(std::shared_ptr<DefaultsStore> defaults, const Clock& clock)
    : rows(kDefaultRows, [this] { saveAll(kRowsKey); }, clampRows),
      columns(kDefaultColumns, [this] { saveAll(kColumnsKey); }, clampColumns),
      isLauncherFullscreen(false, [this] { saveAll(kFullscreenKey); }),
      hasCompletedOnboarding(false, [this] { saveAll(kHasCompletedOnboardingKey); }),
      pinchFingerCount(0, [this] { saveAll(kPinchFingerCountKey); }),
      hotCorners(HotCornerOptions{}, [this] { saveAll(kHotCornersKey); }),
      pageGestureThreshold(kDefaultPageGestureThreshold, [this] { saveAll(kPageGestureThresholdKey); }, validThreshold),
      defaults_(std::move(defaults)) {
    // The forwarders are connected only after this read, so the first adopt calls cannot reach
    // changed_ through them.
    readFromDefaults();
    if (!defaults_->value(kInstalledDateKey).isValid()) {
        // Only if no other process recorded it meanwhile.
        defaults_->write({}, {{kInstalledDateKey, clock.now().toUTC()}});
    }
    // The new value is ignored; observers only learn that something changed.
    auto forward = [this](const auto&) { changed_.notify(); };
    changeForwarders_.push_back(rows.subscribe(forward));
    changeForwarders_.push_back(columns.subscribe(forward));
    changeForwarders_.push_back(isLauncherFullscreen.subscribe(forward));
    changeForwarders_.push_back(hasCompletedOnboarding.subscribe(forward));
    changeForwarders_.push_back(pinchFingerCount.subscribe(forward));
    changeForwarders_.push_back(hotCorners.subscribe(forward));
    changeForwarders_.push_back(pageGestureThreshold.subscribe(forward));
}

void ConfigurationManager::readFromDefaults() {
    const DefaultsStore& store = *defaults_;
    // A missing value, or one of another type such as a text, falls back to the default. An
    // out-of-range number such as 12 rows is taken as it is.
    rows.adopt(exactDouble(store.value(kRowsKey)).value_or(kDefaultRows));
    columns.adopt(exactDouble(store.value(kColumnsKey)).value_or(kDefaultColumns));
    isLauncherFullscreen.adopt(store.boolValue(kFullscreenKey));
    hasCompletedOnboarding.adopt(store.boolValue(kHasCompletedOnboardingKey));
    pinchFingerCount.adopt(exactInt(store.value(kPinchFingerCountKey)).value_or(0));
    // The stored whole number becomes the raw value of the options, with 0 when it is absent or
    // not exact.
    hotCorners.adopt(HotCornerOptions{exactInt(store.value(kHotCornersKey)).value_or(0)});
    pageGestureThreshold.adopt(exactDouble(store.value(kPageGestureThresholdKey)).value_or(kDefaultPageGestureThreshold));
}

void ConfigurationManager::saveAll(const QString& assignedKey) {
    // The ints are widened to qint64 so that exactInt reads them back through the LongLong case.
    QVariantMap current{
        {kRowsKey, rows.get()},
        {kColumnsKey, columns.get()},
        {kFullscreenKey, isLauncherFullscreen.get()},
        {kHasCompletedOnboardingKey, hasCompletedOnboarding.get()},
        {kPinchFingerCountKey, static_cast<qint64>(pinchFingerCount.get())},
        {kHotCornersKey, static_cast<qint64>(hotCorners.get().rawValue)},
        {kPageGestureThresholdKey, pageGestureThreshold.get()},
    };
    // All seven keys are written, but another process may have stored the other six since we
    // read them: what it stored stays (and comes back to us as an external change).
    const QVariantMap assigned{{assignedKey, current.take(assignedKey)}};
    (void)defaults_->write(assigned, current);
}

std::optional<QDateTime> ConfigurationManager::installedDate() const {
    const QVariant stored = defaults_->value(kInstalledDateKey);
    // Any stored value that is not a date, including a missing one, gives nothing.
    if (stored.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    return stored.toDateTime();
}

Subscription ConfigurationManager::observeChanges(std::function<void()> observer) {
    // The observer is wrapped in a slot that takes no arguments, as Signal<> expects.
    return changed_.connect([observer = std::move(observer)] { observer(); });
}

void ConfigurationManager::registerShortcutHandlers(ShortcutRegistry& registry, Queue& mainQueue,
                                                    std::function<LauncherCommands*()> currentDelegate) {
    auto bind = [&](const QString& name, void (LauncherCommands::*command)()) {
        std::weak_ptr<ConfigurationManager> weakSelf = weak_from_this();
        // mainQueue is captured by reference, so it must outlive the handlers in the registry.
        registry.onKeyUp(name, [weakSelf, &mainQueue, currentDelegate, command] {
            // The manager is checked only when the key is released; the queued command does not
            // check it again.
            if (weakSelf.expired()) {
                return;
            }
            mainQueue.async([currentDelegate, command] {
                // The delegate is looked up when the queued task runs, not when the key is
                // released. An empty function or a null delegate means nothing happens.
                if (LauncherCommands* delegate = currentDelegate ? currentDelegate() : nullptr) {
                    (delegate->*command)();
                }
            });
        });
    };
    bind(kToggleLauncherShortcut, &LauncherCommands::toggleLauncher);
    bind(kNextPageShortcut, &LauncherCommands::nextPage);
    bind(kPreviousPageShortcut, &LauncherCommands::previousPage);
}

}  // namespace tb
