/*
 * Runs a real launcher session and item manager on a virtual scheduler, with in-memory settings
 * and layout storage, no applications and no database. Fakes for the workspace, window and swipe
 * detector report requests through the print callback. The session is built on the first call to
 * session() and then kept. resize() always records the size, but passes it to the launcher only
 * once the session exists.
 */
#include "SimulateWorld.h"

#include "model/InMemoryLayoutPersistence.h"
#include "platform/ApplicationSource.h"
#include "platform/InMemoryDefaultsStore.h"

namespace tb::ctl {

// Prints the request and reports success at once, inside this call, with no error.
void SimulateWorkspace::openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) {
    print_(QStringLiteral("open ") + location);
    if (completion) {
        completion(std::nullopt);
    }
}

void SimulateWindow::close() {
    visible_ = false;
    print_(QStringLiteral("closed"));
}

// Setting startSucceeds to false forces a failed start; the old handler is then dropped, so
// deliver() does nothing until a later start succeeds.
bool SimulateSwipeSource::start(std::function<void(const SwipeSample&)> onSwipe) {
    if (!startSucceeds) {
        onSwipe_ = nullptr;
        return false;
    }
    onSwipe_ = std::move(onSwipe);
    return true;
}

// Reaches the handler only between a successful start() and stop().
void SimulateSwipeSource::deliver(const SwipeSample& sample) const {
    if (onSwipe_) {
        onSwipe_(sample);
    }
}

namespace {

std::shared_ptr<RudidiveItemManager> makeItemManager(VirtualScheduler& scheduler, NotificationCenter& notifications) {
    RudidiveItemManager::Environment environment{scheduler, notifications,
                                                 std::make_shared<InMemoryLayoutPersistence>(),
                                                 std::make_shared<EmptyApplicationSource>()};
    // No database is ever looked for: the layout comes from the script or stays empty.
    environment.legacyDatabaseURL = [] { return Result<std::optional<QString>>(std::optional<QString>()); };
    environment.defaultDatabaseURL = [] { return std::optional<QString>(); };
    environment.print = [](const QString&) {};
    environment.warn = [](const QString&) {};
    return RudidiveItemManager::create(std::move(environment));
}

}  // namespace

// settings reads scheduler.clock() and itemManager uses scheduler and notifications; the header
// declares those members first, so they already exist here.
SimulateWorld::SimulateWorld(PrintLine print)
    : settings(ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler.clock())),
      itemManager(makeItemManager(scheduler, notifications)),
      workspace(print),
      window(print),
      print_(std::move(print)) {}

SimulateWorld::~SimulateWorld() = default;

// Built once. The root size is set before loadView() and then laid out, so the first layout uses
// whatever resize() stored during setup.
LauncherSession& SimulateWorld::session() {
    if (!session_) {
        LauncherSession::Environment environment{scheduler, *settings, workspace, swipes, view, window, print_, {}};
        session_ = std::make_unique<LauncherSession>(std::move(environment), itemManager, notifications);
        // The capture of this assumes the view does not outlive the world; session_ is already
        // assigned when this lambda can run.
        view.onTransitionComplete = [this](int id) { session_->pageTransitionDidComplete(id); };
        session_->setRootSize(rootSize);
        session_->loadView();
        session_->launcher().viewDidLayout(rootSize);
    }
    return *session_;
}

// Before the session exists, the size is only stored and is applied when session() builds it.
void SimulateWorld::resize(Size size) {
    rootSize = size;
    if (session_) {
        session_->setRootSize(size);
        session_->launcher().relayout(size);
    }
}

}  // namespace tb::ctl
