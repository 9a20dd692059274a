#pragma once

#include "base/Clock.h"
#include "base/Queue.h"
#include "base/Signal.h"
#include "config/HotCornerOptions.h"
#include "config/Setting.h"
#include "platform/DefaultsStore.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tb {

class LauncherCommands;
class ShortcutRegistry;

// Every user setting: read from the defaults store at creation, published to subscribers on
// each change, and written back (all keys together) after every assignment that passes
// validation. Values read from the store are taken as they are; validation applies only to
// assignments. Changes another process makes to the store are taken in as they are read.
// Main thread only.
class ConfigurationManager : public std::enable_shared_from_this<ConfigurationManager> {
public:
    inline static const QString kRowsKey = QStringLiteral("tilebloom.rows");
    inline static const QString kColumnsKey = QStringLiteral("tilebloom.columns");
    inline static const QString kFullscreenKey = QStringLiteral("tilebloom.fullscreen");
    inline static const QString kHasCompletedOnboardingKey = QStringLiteral("tilebloom.hasCompletedOnboarding");
    inline static const QString kPinchFingerCountKey = QStringLiteral("tilebloom.pinchFingerCount");
    inline static const QString kHotCornersKey = QStringLiteral("tilebloom.hotCorners");
    inline static const QString kPageGestureThresholdKey = QStringLiteral("tilebloom.pageGestureThreshold");
    inline static const QString kInstalledDateKey = QStringLiteral("tilebloom.installedDate");

    inline static const QString kToggleLauncherShortcut = QStringLiteral("toggleLauncher");
    inline static const QString kNextPageShortcut = QStringLiteral("nextPage");
    inline static const QString kPreviousPageShortcut = QStringLiteral("previousPage");

    enum class Kind { number, integer, boolean, date };
    struct KeyInfo {
        QString key;
        Kind kind;
    };
    // The settings keys in their table order, the installation date last.
    [[nodiscard]] static const std::vector<KeyInfo>& keyTable();

    static constexpr double kDefaultRows = 5;
    static constexpr double kDefaultColumns = 7;
    static constexpr double kDefaultPageGestureThreshold = 150;

    [[nodiscard]] static std::shared_ptr<ConfigurationManager> create(std::shared_ptr<DefaultsStore> defaults,
                                                                      const Clock& clock);

    // The process-wide instance, installed once at start-up by the composition root.
    static void installShared(std::shared_ptr<ConfigurationManager> manager);
    [[nodiscard]] static std::shared_ptr<ConfigurationManager> shared();

    ConfigurationManager(const ConfigurationManager&) = delete;
    ConfigurationManager& operator=(const ConfigurationManager&) = delete;

    Setting<double> rows;                    // clamped to 5…9 on assignment
    Setting<double> columns;                 // clamped to 6…9 on assignment
    Setting<bool> isLauncherFullscreen;
    Setting<bool> hasCompletedOnboarding;
    Setting<int> pinchFingerCount;           // 0 disables the pinch
    Setting<HotCornerOptions> hotCorners;
    Setting<double> pageGestureThreshold;    // rounded, then clamped to 40…400 on assignment

    // The stored installation date, or nothing when the key does not hold a date.
    [[nodiscard]] std::optional<QDateTime> installedDate() const;

    // Called after any setting changed (assignment or a change read from the store).
    [[nodiscard]] Subscription observeChanges(std::function<void()> observer);

    // Binds the named global shortcuts: each release runs its command on the main queue,
    // through the delegate current at that moment (nothing when there is none), and only while
    // this store exists.
    void registerShortcutHandlers(ShortcutRegistry& registry, Queue& mainQueue,
                                  std::function<LauncherCommands*()> currentDelegate);

    [[nodiscard]] DefaultsStore& defaults() { return *defaults_; }

private:
    ConfigurationManager(std::shared_ptr<DefaultsStore> defaults, const Clock& clock);

    void readFromDefaults();
    void saveAll(const QString& assignedKey);

    std::shared_ptr<DefaultsStore> defaults_;
    Signal<> changed_;
    Subscription externalChanges_;
    std::vector<Subscription> changeForwarders_;
};

}  // namespace tb
