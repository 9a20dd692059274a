#pragma once

#include "app/ActiveApplicationMonitor.h"
#include "app/LauncherWindow.h"
#include "app/MainWindowController.h"
#include "arranging/ArrangingController.h"
#include "config/LauncherCommands.h"
#include "launcher/LauncherState.h"
#include "launcher/LauncherViewController.h"

#include <memory>
#include <optional>

namespace tb {

class ConfigurationManager;
class LauncherLayoutStore;
class LauncherWindowView;
class NotificationCenter;
class PageSwipeSource;
class RudidiveItemManager;
class Scheduler;
class Workspace;

// A pointer position on one of the launcher's surfaces, with the event's own time.
struct PointerEvent {
    Point location;
    double timestamp = 0;  // seconds of media time
};

// The launcher assembled: the layout-store binding, the one LauncherState, the item actions, the
// launcher's view model, the rearranging logic and the window logic, wired to each other
// once. The window (or the simulator, or a test) builds this and forwards raw input; every
// decision, including when a press on an item becomes an item drag, is made here and below.
// Main thread only.
class LauncherSession final : public LauncherCommands, private LauncherContent {
public:
    struct Environment {
        Scheduler& scheduler;
        ConfigurationManager& settings;
        Workspace& workspace;
        PageSwipeSource& swipes;
        LauncherWindowView& view;
        LauncherWindow& window;
        ItemActions::Print print;
        // The settings, help, update and quit commands of the settings menu. Without a
        // `hideLauncher` of its own the launcher hides through the window logic.
        LauncherViewController::AppHooks hooks;
    };

    // A press on an item that moves farther than this (points) becomes an item drag, unless the
    // platform names its own distance (setItemDragDistance).
    static constexpr double kItemDragDistance = GridPressInterpreter::kLongPressSlop;

    // The launcher over the application's layout store.
    LauncherSession(Environment environment, std::shared_ptr<RudidiveItemManager> layout,
                    NotificationCenter& notifications);
    // The launcher over another layout store, which must outlive it.
    LauncherSession(Environment environment, LauncherLayoutStore& store);
    ~LauncherSession() override;
    LauncherSession(const LauncherSession&) = delete;
    LauncherSession& operator=(const LauncherSession&) = delete;

    [[nodiscard]] const LauncherState& state() const { return state_; }
    [[nodiscard]] LauncherLayoutStore& store() { return store_; }
    [[nodiscard]] LauncherViewController& launcher() { return launcher_; }
    [[nodiscard]] ArrangingController& arranging() { return arranging_; }
    [[nodiscard]] MainWindowController& windowController() { return windowController_; }

    // The view exists: pages are cut and the settings and the store are observed.
    void loadView();
    // The size of the launcher's root view; the next layout pass uses it.
    void setRootSize(Size size) { rootSize_ = size; }
    [[nodiscard]] Size rootSize() const { return rootSize_; }

    // --- raw input from the view -------------------------------------------------------------------
    void gridPointerPressed(PointerEvent event);
    // While an item drag runs, its dragging update; otherwise the press moves (and may become
    // an item drag).
    void gridPointerDragged(PointerEvent event);
    // Ends an item drag with a drop here, or the press.
    void gridPointerReleased(PointerEvent event);
    // What the platform's drag and drop reports once an item drag runs: the pointer over the
    // shown grid, a drop there, the drag ending outside the window (no drop), the pointer
    // leaving the open folder's grid.
    // True when the shown grid would take a drop here (a move).
    bool itemDragMoved(Point location);
    // The pointer rests at `location` while the grid under it changed. Some platforms repeat
    // their dragging updates while the pointer is still; X sends nothing until it moves, so the
    // window reports the rest itself and the carried item finds its place again.
    void itemDragRested(Point location);
    // True when the drop was taken.
    bool itemDragDropped(Point location);
    void itemDragEndedOutside();
    void itemDragExitedFolderGrid();
    // The drag ends with no drop and the item goes back where it came from: Escape, the window
    // losing the keyboard, a hide. Any press still waiting to become a drag is forgotten too.
    void cancelItemDrag();
    // The platform's drag threshold (points); the session keeps deciding with it.
    void setItemDragDistance(double points) { itemDragDistance_ = points; }
    [[nodiscard]] double itemDragDistance() const { return itemDragDistance_; }
    // Where the last item drag update was, until the drag ends or a new press begins.
    [[nodiscard]] std::optional<Point> lastItemDragLocation() const { return lastDragLocation_; }
    void backgroundPointerPressed(PointerEvent event);
    void backgroundPointerDragged(PointerEvent event);
    void backgroundPointerReleased(PointerEvent event);
    bool scrollWheel(const ScrollEvent& event);
    // The view finished the page transition with this id.
    void pageTransitionDidComplete(int transitionId) { launcher_.pageTransitionDidComplete(transitionId); }
    void keyDown(const KeyEvent& event);
    void modifierFlagsChanged(bool optionHeld);

    // --- LauncherCommands --------------------------------------------------------------------------
    void toggleLauncher() override;
    void nextPage() override { launcher_.nextPageCommand(); }
    void previousPage() override { launcher_.previousPageCommand(); }
    void showLauncher() override { windowController_.showWindow(); }
    void hideLauncherAnimated() override;
    [[nodiscard]] bool isLauncherVisible() const override { return window_.isVisible(); }
    [[nodiscard]] bool isClosingWithAnimation() const override { return windowController_.isClosingWithAnimation(); }

private:
    // Over `external` when given, else over `owned`.
    LauncherSession(Environment environment, std::unique_ptr<LauncherLayoutStore> owned, LauncherLayoutStore* external);

    // LauncherContent
    void contentWillAppear() override { launcher_.viewWillAppear(); }
    void contentDidAppear() override { launcher_.viewDidAppear(); }
    void contentWillDisappear() override;
    void relayoutContent() override { launcher_.relayout(rootSize_); }

    [[nodiscard]] LauncherViewController::AppHooks hooksWithHide(LauncherViewController::AppHooks hooks);
    void startItemDragIfMoved(Point location);

    std::unique_ptr<LauncherLayoutStore> ownedStore_;
    LauncherLayoutStore& store_;
    LauncherWindow& window_;
    LauncherState state_;
    ActiveApplicationMonitor monitor_;
    ItemActions actions_;
    LauncherViewController launcher_;
    ArrangingController arranging_;
    MainWindowController windowController_;
    Size rootSize_{1440, 900};
    // The press on the grid that may still become an item drag: the item and where it began.
    struct GridPress {
        int item = 0;
        Point start;
    };
    std::optional<GridPress> pendingItemPress_;
    std::optional<Point> lastDragLocation_;
    double itemDragDistance_ = kItemDragDistance;
};

}  // namespace tb
