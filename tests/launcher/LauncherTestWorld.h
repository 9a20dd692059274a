/*
 * Assembles a LauncherSession from in-memory and recording fakes on a virtual scheduler, plus
 * helpers that build item trees by id. MemoryLayoutStore holds the roots tests edit,
 * FakeSwipeSource keeps the swipe callback for tests to call, and InstantWindow switches
 * visibility without animating. LauncherTestWorld owns all of these; build must run before
 * anything that uses session or vm. Its input helpers run ready scheduler tasks after each event
 * so the controller's queued work reaches the recording view.
 */
#pragma once

#include "app/LauncherSession.h"
#include "base/VirtualScheduler.h"
#include "config/ConfigurationManager.h"
#include "launcher/FlowLayoutGeometry.h"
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
    // Notifies at once; tests that assign roots directly change the layout without any notice.
    void setRootPages(RudidiveItem::List newRoots) override {
        roots = std::move(newRoots);
        rootPagesChanged.notify();
    }
    // Every call is counted; while saveFailure is set, each save returns an Error carrying that
    // text.
    std::optional<Error> save() override {
        ++saves;
        return saveFailure ? std::optional<Error>(Error{*saveFailure}) : std::nullopt;
    }
    void scheduleAppRescan() override { ++rescans; }
    void holdRescans(bool held) override { rescansHeld = held; }

    RudidiveItem::List roots;
    std::optional<QString> saveFailure;
    int saves = 0;
    int rescans = 0;
    bool rescansHeld = false;
};

class FakeSwipeSource final : public PageSwipeSource {
public:
    bool start(std::function<void(const SwipeSample&)> callback) override {
        // When startSucceeds is false the callback is dropped and onSwipe stays empty.
        onSwipe = startSucceeds ? std::move(callback) : nullptr;
        return startSucceeds;
    }
    void stop() override { onSwipe = nullptr; }
    bool startSucceeds = true;
    std::function<void(const SwipeSample&)> onSwipe;
};

inline RudidiveItem app(const QString& id, std::optional<QString> title = std::nullopt) {
    // Without a title, the id is used as the title.
    return RudidiveItem::makeApp(id, title ? title : std::optional<QString>(id), {id, 0, {}});
}

inline RudidiveItem page(const QString& id, RudidiveItem::List items) {
    return RudidiveItem::makePage(id, std::nullopt, std::move(items));
}

inline RudidiveItem folder(const QString& id, const QString& title, RudidiveItem::List items) {
    // The folder's single page gets the folder id followed by -p.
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

// A window that is shown and hidden at once.
class InstantWindow final : public LauncherWindow {
public:
    bool isVisible() const override { return visible; }
    bool hasContentView() const override { return true; }
    void show() override { visible = true; }
    void runShowAnimation(const WindowAnimations::Zoom&) override {}
    void runHideAnimation(const WindowAnimations::Zoom&) override {}
    void close() override { visible = false; }
    void orderOut() override { visible = false; }
    void setFullScreenLevel(bool) override {}
    bool applicationHasOtherKeyWindow() const override { return false; }
    bool visible = false;
};

// The assembled launcher with its fakes, on a 1440 × 900 root view and a 7 × 5 grid.
struct LauncherTestWorld {
    VirtualScheduler scheduler;
    // Settings start from an empty defaults store; tests change rows and columns through this
    // object.
    std::shared_ptr<ConfigurationManager> settings =
        ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), scheduler.clock());
    MemoryLayoutStore store;
    RecordingWorkspace workspace;
    FakeSwipeSource swipes;
    RecordingLauncherView view{scheduler.main()};
    InstantWindow window;
    QStringList printed;
    int hides = 0;
    // Copied at build time, so changes made after build do not reach the session.
    LauncherViewController::AppHooks appHooks;  // all but hideLauncher, which counts `hides`
    std::unique_ptr<LauncherSession> session;
    LauncherViewController* vm = nullptr;

    explicit LauncherTestWorld(RudidiveItem::List roots = {}) { store.roots = std::move(roots); }

    // The session, its view loaded but not shown.
    LauncherSession& build(Size root = {1440, 900}) {
        LauncherViewController::AppHooks hooks = appHooks;
        // This always replaces any hideLauncher set in appHooks, so hides counts every hide
        // request.
        hooks.hideLauncher = [this] { ++hides; };
        LauncherSession::Environment environment{scheduler,
                                                 *settings,
                                                 workspace,
                                                 swipes,
                                                 view,
                                                 window,
                                                 [this](const QString& line) { printed << line; },
                                                 std::move(hooks)};
        // session is declared after the scheduler, store, view and other fakes it is given, so it
        // is destroyed before any of them.
        session = std::make_unique<LauncherSession>(std::move(environment), store);
        vm = &session->launcher();
        // Completed page transitions in the recording view are forwarded to the session by their
        // id.
        view.onTransitionComplete = [this](int id) { session->pageTransitionDidComplete(id); };
        // The root size is set before loadView, so the first load already has a size.
        session->setRootSize(root);
        session->loadView();
        return *session;
    }

    LauncherViewController& show(Size root = {1440, 900}) {
        // Running ready tasks lets the queued show work reach the view before the controller is
        // returned.
        build(root).showLauncher();
        scheduler.runReady();
        return *vm;
    }
    [[nodiscard]] const LauncherState& state() const { return session->state(); }

    // Presses the shown item `index` and moves the pointer off it, as a drag begins.
    void pressAndMoveItem(int index) {
        // The press lands at the centre of the item's frame, computed from the controller's
        // current flow layout and shown grid width.
        const Point press =
            FlowLayoutGeometry(vm->flowLayout(), vm->shownGridFrame().size.width).frameOfItem(index).center();
        session->gridPointerPressed({press, 0});
        // A 3-point move to the right follows the press, as the start of a drag.
        session->gridPointerDragged({{press.x + 3, press.y}, 0});
        scheduler.runReady();
    }

    void key(KeyEvent::Key key, unsigned modifiers = KeyEvent::none, bool repeat = false) {
        KeyEvent event;
        event.key = key;
        event.modifiers = modifiers;
        event.isRepeat = repeat;
        session->keyDown(event);
        scheduler.runReady();
    }
    void type(const QString& text) {
        // Each character goes in as its own key event carrying only text, with ready tasks run
        // after each.
        for (const QChar c : text) {
            KeyEvent event;
            event.text = QString(c);
            session->keyDown(event);
            scheduler.runReady();
        }
    }
    // Shown ids come from the controller's filteredItems, not from what the view last received.
    QStringList shownIds() const { return ids(vm->filteredItems()); }
};

}  // namespace tb::test
