#pragma once

// The objects `tilebloomctl simulate` runs: the real launcher core in virtual time, with fakes
// for the window, the workspace and the swipe detector that print what they are asked to do.

#include "app/LauncherSession.h"
#include "app/LauncherWindow.h"
#include "base/NotificationCenter.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "launcher/PageSwipeSource.h"
#include "launcher/RecordingLauncherView.h"
#include "model/RudidiveItemManager.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>

namespace tb::ctl {

using PrintLine = std::function<void(const QString&)>;

// Knows no applications and no categories; every bundle identifier is found (its location is
// the identifier itself), bookmarks never resolve.
class SimulateWorkspace final : public Workspace {
public:
    explicit SimulateWorkspace(PrintLine print) : print_(std::move(print)) {}
    std::optional<QString> resolveBookmark(const QByteArray&) override { return std::nullopt; }
    std::optional<QString> locationForBundleIdentifier(const QString& id) override { return id; }
    std::optional<QString> applicationCategory(const QString&) override { return std::nullopt; }
    void openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) override;
    void revealInFileViewer(const QString& location) override { print_(QStringLiteral("reveal ") + location); }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    void activate(const RunningApplication&) override {}
    Subscription observeActivations(std::function<void(const RunningApplication&)>) override { return {}; }
    QString ownBundleIdentifier() const override { return QStringLiteral("com.tilebloom.simulate"); }
    qint64 ownProcessId() const override { return 1; }

private:
    PrintLine print_;
};

class SimulateWindow final : public LauncherWindow {
public:
    explicit SimulateWindow(PrintLine print) : print_(std::move(print)) {}
    bool isVisible() const override { return visible_; }
    bool hasContentView() const override { return true; }
    void show() override { visible_ = true; }
    void runShowAnimation(const WindowAnimations::Zoom&) override {}
    void runHideAnimation(const WindowAnimations::Zoom&) override { print_(QStringLiteral("hide")); }
    void close() override;
    void orderOut() override { visible_ = false; }
    void setFullScreenLevel(bool) override {}
    bool applicationHasOtherKeyWindow() const override { return false; }

private:
    PrintLine print_;
    bool visible_ = false;
};

class SimulateSwipeSource final : public PageSwipeSource {
public:
    bool startSucceeds = true;
    bool start(std::function<void(const SwipeSample&)> onSwipe) override;
    void stop() override { onSwipe_ = nullptr; }
    void deliver(const SwipeSample& sample) const;

private:
    std::function<void(const SwipeSample&)> onSwipe_;
};

// The launcher as the simulator runs it. The session (and with it the view model and the
// window logic) is made on first use, after the setup commands.
class SimulateWorld final {
public:
    explicit SimulateWorld(PrintLine print);
    ~SimulateWorld();

    VirtualScheduler scheduler;
    NotificationCenter notifications{scheduler.main()};
    std::shared_ptr<ConfigurationManager> settings;
    std::shared_ptr<RudidiveItemManager> itemManager;
    SimulateWorkspace workspace;
    SimulateWindow window;
    SimulateSwipeSource swipes;
    RecordingLauncherView view{scheduler.main()};
    Size rootSize{1440, 900};

    [[nodiscard]] bool isBuilt() const { return session_ != nullptr; }
    LauncherSession& session();
    LauncherViewController& controller() { return session().launcher(); }
    [[nodiscard]] double nowSeconds() const { return toSeconds(scheduler.mediaTime()); }
    // The window was resized.
    void resize(Size size);

private:
    PrintLine print_;
    std::unique_ptr<LauncherSession> session_;
};

}  // namespace tb::ctl
