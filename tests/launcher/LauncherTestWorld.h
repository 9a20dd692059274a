#pragma once

#include "app/ConfigurationManager.h"
#include "base/VirtualScheduler.h"
#include "launcher/LauncherLayoutStore.h"
#include "launcher/LauncherViewController.h"
#include "launcher/PageSwipeSource.h"
#include "launcher/RecordingLauncherView.h"
#include "platform/InMemoryDefaultsStore.h"
#include "platform/Workspace.h"
#include "support/RecordingWorkspace.h"

#include <QStringList>

#include <memory>

namespace tb::test {

// A layout store in memory that announces changes like the real one.
class MemoryLayoutStore final : public LauncherLayoutStore {
public:
    const RudidiveItem::List& rootPages() const override { return roots; }
    void setRootPages(RudidiveItem::List newRoots) override {
        roots = std::move(newRoots);
        rootPagesChanged.notify();
    }
    std::optional<Error> save() override {
        ++saves;
        return saveFailure ? std::optional<Error>(Error{*saveFailure}) : std::nullopt;
    }
    void scheduleAppRescan() override { ++rescans; }

    RudidiveItem::List roots;
    std::optional<QString> saveFailure;
    int saves = 0;
    int rescans = 0;
};

class FakeSwipeSource final : public PageSwipeSource {
public:
    bool start(std::function<void(const SwipeSample&)> callback) override {
        onSwipe = startSucceeds ? std::move(callback) : nullptr;
        return startSucceeds;
    }
    void stop() override { onSwipe = nullptr; }
    bool startSucceeds = true;
    std::function<void(const SwipeSample&)> onSwipe;
};

inline RudidiveItem app(const QString& id, std::optional<QString> title = std::nullopt) {
    return RudidiveItem::makeApp(id, title ? title : std::optional<QString>(id), {id, 0, {}});
}

inline RudidiveItem page(const QString& id, RudidiveItem::List items) {
    return RudidiveItem::makePage(id, std::nullopt, std::move(items));
}

inline RudidiveItem folder(const QString& id, const QString& title, RudidiveItem::List items) {
    return RudidiveItem::makeFolder(id, title, {page(id + QStringLiteral("-p"), std::move(items))});
}

// Applications named PREFIX0 … PREFIX(count − 1).
inline RudidiveItem::List apps(const QString& prefix, int count) {
    RudidiveItem::List items;
    for (int i = 0; i < count; ++i) {
        items.push_back(app(prefix + QString::number(i)));
    }
    return items;
}

inline QStringList ids(const RudidiveItem::List& items) {
    QStringList result;
    for (const auto& item : items) {
        result << item.id();
    }
    return result;
}

// The launcher view model with its fakes, on a 1440 × 900 root view and a 7 × 5 grid.
struct LauncherTestWorld {
    VirtualScheduler scheduler;
    std::shared_ptr<ConfigurationManager> settings =
        ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler.clock());
    MemoryLayoutStore store;
    RecordingWorkspace workspace;
    FakeSwipeSource swipes;
    RecordingLauncherView view{scheduler.main()};
    LauncherState state;
    QStringList printed;
    int hides = 0;
    LauncherViewController::AppHooks appHooks;  // all but hideLauncher, which counts `hides`
    std::unique_ptr<LauncherViewController> vm;

    explicit LauncherTestWorld(RudidiveItem::List roots = {}) { store.roots = std::move(roots); }

    LauncherViewController& show(Size root = {1440, 900}) {
        LauncherViewController::AppHooks hooks = appHooks;
        hooks.hideLauncher = [this] { ++hides; };
        vm = std::make_unique<LauncherViewController>(state, store, *settings, scheduler, workspace, swipes, view,
                                                      std::move(hooks),
                                                      [this](const QString& line) { printed << line; });
        view.onTransitionComplete = [this](int id) { vm->pageTransitionDidComplete(id); };
        vm->viewDidLoad();
        vm->viewWillAppear();
        vm->relayout(root);
        vm->viewDidAppear();
        scheduler.runReady();
        return *vm;
    }

    void key(KeyEvent::Key key, unsigned modifiers = KeyEvent::none, bool repeat = false) {
        KeyEvent event;
        event.key = key;
        event.modifiers = modifiers;
        event.isRepeat = repeat;
        vm->keyDown(event);
        scheduler.runReady();
    }
    void type(const QString& text) {
        for (const QChar c : text) {
            KeyEvent event;
            event.text = QString(c);
            vm->keyDown(event);
            scheduler.runReady();
        }
    }
    QStringList shownIds() const { return ids(vm->filteredItems()); }
};

}  // namespace tb::test
