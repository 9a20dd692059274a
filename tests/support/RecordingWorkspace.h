/*
 * Stands in for the platform Workspace in tests. Queries answer from public fields: a bookmark
 * resolves to its own bytes read as UTF-8, an application's location is "/apps/" followed by its
 * bundle identifier unless that identifier is listed in `missing`, and categories come from the
 * `categories` map. Actions such as opening, revealing and activating only append a line to
 * `calls`. activateFromOutside sends an activation to every stored observer, as the platform would
 * when another program is brought to the front.
 */
#pragma once

#include "platform/Workspace.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tb::test {

// Records what it is asked; applications are found by bundle identifier unless listed missing.
class RecordingWorkspace final : public Workspace {
public:
    // An empty bookmark counts as unresolvable; any other bytes resolve.
    std::optional<QString> resolveBookmark(const QByteArray& bookmark) override {
        return bookmark.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(bookmark));
    }
    std::optional<QString> locationForBundleIdentifier(const QString& id) override {
        return missing.contains(id) ? std::nullopt : std::optional<QString>(QStringLiteral("/apps/") + id);
    }
    std::optional<QString> applicationCategory(const QString& location) override {
        const auto found = categories.find(location);
        return found == categories.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    void openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) override {
        calls << QStringLiteral("open ") + location;
        // The completion runs before openApplication returns, with the error text from
        // `openFailure` when a test sets one.
        completion(openFailure ? std::optional<Error>(Error{*openFailure}) : std::nullopt);
    }
    void revealInFileViewer(const QString& location) override { calls << QStringLiteral("reveal ") + location; }
    std::vector<RunningApplication> runningApplications() override { return running; }
    void activate(const RunningApplication& app) override {
        calls << QStringLiteral("activate ") + app.bundleIdentifier;
        activated << app.bundleIdentifier;
    }
    Subscription observeActivations(std::function<void(const RunningApplication&)> observer) override {
        observers.push_back(std::move(observer));
        // The default Subscription returned here never removes the observer, so observers stay
        // stored for the workspace's whole life.
        return {};
    }
    QString ownBundleIdentifier() const override { return QStringLiteral("com.tilebloom"); }
    qint64 ownProcessId() const override { return 1; }
    void activateFromOutside(const RunningApplication& app) {
        for (const auto& observer : observers) {
            observer(app);
        }
    }

    QStringList calls;
    QStringList activated;  // bundle identifiers, in order
    QStringList missing;
    std::map<QString, QString> categories;
    std::optional<QString> openFailure;
    std::vector<RunningApplication> running;
    std::vector<std::function<void(const RunningApplication&)>> observers;
};

}  // namespace tb::test
