#include "SimulateWorld.h"

#include "model/InMemoryLayoutPersistence.h"
#include "platform/ApplicationSource.h"
#include "platform/InMemoryDefaultsStore.h"

namespace tb::ctl {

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

bool SimulateSwipeSource::start(std::function<void(const SwipeSample&)> onSwipe) {
    if (!startSucceeds) {
        onSwipe_ = nullptr;
        return false;
    }
    onSwipe_ = std::move(onSwipe);
    return true;
}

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

SimulateWorld::SimulateWorld(PrintLine print)
    : settings(ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler.clock())),
      itemManager(makeItemManager(scheduler, notifications)),
      store(itemManager, notifications),
      workspace(print),
      window(print),
      print_(std::move(print)) {}

SimulateWorld::~SimulateWorld() {
    windowController_.reset();
    arranging_.reset();
    controller_.reset();
}

void SimulateWorld::build() {
    monitor_ = std::make_unique<ActiveApplicationMonitor>(workspace);
    LauncherViewController::AppHooks hooks;
    hooks.hideLauncher = [this] { windowController().hideWithAnimation(); };
    controller_ = std::make_unique<LauncherViewController>(state, store, *settings, scheduler, workspace, swipes, view,
                                                           std::move(hooks), print_);
    view.onTransitionComplete = [this](int id) { controller_->pageTransitionDidComplete(id); };
    arranging_ =
        std::make_unique<ArrangingController>(*controller_, state, store, workspace, view, view, view, scheduler);
    windowController_ =
        std::make_unique<MainWindowController>(window, *this, *settings, workspace, *monitor_, scheduler.main());
    controller_->viewDidLoad();
    controller_->viewDidLayout(rootSize);
}

LauncherViewController& SimulateWorld::controller() {
    if (!controller_) {
        build();
    }
    return *controller_;
}

ArrangingController& SimulateWorld::arranging() {
    if (!controller_) {
        build();
    }
    return *arranging_;
}

MainWindowController& SimulateWorld::windowController() {
    if (!controller_) {
        build();
    }
    return *windowController_;
}

void SimulateWorld::contentWillAppear() {
    controller().viewWillAppear();
}

void SimulateWorld::contentDidAppear() {
    controller().viewDidAppear();
}

void SimulateWorld::contentWillDisappear() {
    controller().viewWillDisappear();
}

void SimulateWorld::relayoutContent() {
    controller().relayout(rootSize);
}

}  // namespace tb::ctl
