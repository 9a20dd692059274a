/*
 * Launches and reveals applications through the workspace, each only after the launcher hides.
 * hideLauncherThen hides at once and queues the action on the main queue after kAfterHideDelay.
 * The queued action and the launch completion are both wrapped by lifetime_.guard.
 */
#include "launcher/ItemActions.h"

#include "platform/Workspace.h"

namespace tb {

ItemActions::ItemActions(Workspace& workspace, Queue& mainQueue, Print print, std::function<void()> hideLauncher)
    : workspace_(workspace), main_(mainQueue), print_(std::move(print)), hideLauncher_(std::move(hideLauncher)) {}

std::optional<QString> ItemActions::applicationLocation(const RudidiveItem::AppInfo& app) const {
    // The bundle identifier is tried only when the bookmark yields no location.
    if (auto location = workspace_.resolveBookmark(app.bookmark)) {
        return location;
    }
    return workspace_.locationForBundleIdentifier(app.bundleID);
}

void ItemActions::hideLauncherThen(std::function<void()> action) {
    hideLauncher_();
    main_.asyncAfter(kAfterHideDelay, lifetime_.guard(std::move(action)));
}

void ItemActions::launchApplication(const RudidiveItem::AppInfo& app) {
    print_(QStringLiteral("Launch app: ") + app.bundleID);
    // app is captured by value, and its location is resolved when the action runs, not now.
    hideLauncherThen([this, app] {
        const auto location = applicationLocation(app);
        // With no location the launch silently does nothing, though the launch message was already
        // printed.
        if (!location) {
            return;
        }
        workspace_.openApplication(*location, lifetime_.guard([this](std::optional<Error> error) {
            if (error) {
                print_(QStringLiteral("Failed to launch app: ") + error->message);
            }
        }));
    });
}

void ItemActions::revealApplication(const RudidiveItem& item) {
    hideLauncherThen([this, item] {
        // A non-application item does nothing here, but the launcher has already been hidden.
        if (!item.content().isApp()) {
            return;
        }
        // A location found by bundle identifier is revealed like a resolved bookmark; the
        // application is never started from here.
        if (const auto location = applicationLocation(item.content().appInfo())) {
            workspace_.revealInFileViewer(*location);
        }
    });
}

}  // namespace tb
