#pragma once

#include "base/Result.h"
#include "base/Subscription.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tb {

// A running application as the workspace reports it.
struct RunningApplication {
    QString bundleIdentifier;  // empty when the application has none
    qint64 processId = 0;
    bool isTerminated = false;
    bool isActive = false;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The desktop's application services: where applications are, what kind they are, opening and
// revealing them, and which one is in front. Backends: desktop entries and the window manager
// on Linux; tests and the simulator use fakes. Called on the main thread.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The location a layout bookmark points to, when it still resolves.
    [[nodiscard]] virtual std::optional<QString> resolveBookmark(const QByteArray& bookmark) = 0;
    // The location of the application with this bundle identifier, when one is installed.
    [[nodiscard]] virtual std::optional<QString> locationForBundleIdentifier(const QString& bundleIdentifier) = 0;
    // The category identifier the application at this location declares (for a bundle its
    // "LSApplicationCategoryType"; for a desktop entry its main category, see
    // categoryIdentifierForDesktopCategories), or nothing.
    [[nodiscard]] virtual std::optional<QString> applicationCategory(const QString& location) = 0;
    // The icon the application at this location shows: a theme icon name or an absolute file
    // path, or nothing when it names none.
    [[nodiscard]] virtual std::optional<QString> applicationIcon(const QString& location) {
        (void)location;
        return std::nullopt;
    }

    // Opens the application; the completion reports a failure, or nothing on success.
    virtual void openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) = 0;
    // Shows the location selected in the file viewer.
    virtual void revealInFileViewer(const QString& location) = 0;

    [[nodiscard]] virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual void activate(const RunningApplication& application) = 0;
    // Reports every application that becomes active, on the main thread.
    [[nodiscard]] virtual Subscription observeActivations(std::function<void(const RunningApplication&)> observer) = 0;

    [[nodiscard]] virtual QString ownBundleIdentifier() const = 0;
    [[nodiscard]] virtual qint64 ownProcessId() const = 0;
};

}  // namespace tb
