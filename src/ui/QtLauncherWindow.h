#pragma once

#include "app/LauncherWindow.h"
#include "launcher/LauncherView.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tb {

class IconStore;
class LauncherSession;
class Workspace;

// The launcher's window: a borderless top-level widget over the whole screen under the pointer
// that draws what the launcher's view model tells it (LauncherWindowView) and forwards raw input
// to the session. It paints its own blurred wallpaper, so it is opaque from the first frame and
// looks right without a compositor; the zooms scale and fade only the content. The widget is its
// own (see widget()); this object is what the core drives. Main thread only.
class QtLauncherWindow final : public LauncherWindow, public LauncherWindowView {
public:
    // What the window needs from the window system and the rest of the program.
    struct Hooks {
        // Above normal windows, or above panels and docks too (the full-screen setting).
        std::function<void(unsigned long windowId, bool fullScreen)> setLevel;
        // Ask for the keyboard focus, however the launcher was summoned; returns at once (the
        // window manager grants it a moment later).
        std::function<void(unsigned long windowId)> activate;
        // The desktop picture of the screen at this rectangle (root coordinates), already
        // blurred when it comes from the cache; called when the window is about to show.
        std::function<void(const QRect& screen, std::function<void(const QImage& picture, bool blurred)> deliver)>
            wallpaper;
        // Another window of ours (settings, onboarding) is active.
        std::function<bool()> otherWindowIsKey;
        // Called once, when the first frame of the first show is on screen: work that can wait
        // until the launcher is up starts here.
        std::function<void()> firstFrameShown;
        // Sends the window system what is queued for it now. The event loop does so before it
        // waits; a frame painted outside the loop would otherwise stay queued until then.
        std::function<void()> sendQueuedRequests;
    };

    QtLauncherWindow(IconStore& icons, Workspace& workspace, Hooks hooks);
    ~QtLauncherWindow() override;
    QtLauncherWindow(const QtLauncherWindow&) = delete;
    QtLauncherWindow& operator=(const QtLauncherWindow&) = delete;

    // The top-level widget (for screenshots, window ids and tests).
    [[nodiscard]] QWidget* widget() const;

    // Puts the window on the screen under the pointer with nothing but the wallpaper, before the
    // launcher exists: a start that shows the launcher at once has pixels on screen while the rest
    // is built. Returns once that frame is painted, or after `patience` at most. It counts as
    // hidden until the launcher's own show(), which finds it in front.
    void presentEarly(std::chrono::milliseconds patience);

    // Connects the window to its session; input is forwarded from now on.
    void attach(LauncherSession& session);

    // Icons of the shown page painted, out of the cells shown (GUI checks and benchmarks).
    [[nodiscard]] std::pair<int, int> paintedIcons() const;
    // A zoom, page transition, spring-back, item move or wiggle is running.
    [[nodiscard]] bool isAnimating() const;
    // Shown, with the zoom-in still to come or running.
    [[nodiscard]] bool isOpening() const;
    // Paint times of the frames drawn while recording: the main thread's CPU time in milliseconds
    // (benchmarks).
    void setFrameTimeRecording(bool recording);
    [[nodiscard]] std::vector<double> recordedFrameTimes() const;

    // LauncherWindow
    [[nodiscard]] bool isVisible() const override;
    [[nodiscard]] bool hasContentView() const override { return true; }
    void show() override;
    void runShowAnimation(const WindowAnimations::Zoom& zoom) override;
    void runHideAnimation(const WindowAnimations::Zoom& zoom) override;
    void close() override;
    void orderOut() override;
    void setFullScreenLevel(bool fullScreen) override;
    [[nodiscard]] bool applicationHasOtherKeyWindow() const override;

    // LauncherWindowView: see launcher/LauncherView.h.
    void setMovedViewOffset(double x) override;
    void resetMovedView() override;
    void springBackMovedView(const Animation& motion) override;
    [[nodiscard]] double movedViewPresentationOffset() const override;
    bool runPageTransition(int transitionId, int direction, double liveOffset, Duration duration) override;
    void reloadGrid(const RudidiveItem::List& items) override;
    void showSelection(std::optional<int> index) override;
    void showPageControl(int numberOfPages, int currentPage) override;
    void showSearchText(const QString& text) override;
    void showSearchFieldFocused(bool focused) override;
    void prepareItems(const RudidiveItem::List& items) override;
    void showEditMode(bool wiggling) override;
    void applyFlowLayout(grid::GridKind kind, const grid::FlowLayoutParams& params) override;
    void showItemMenu(const ItemMenu& menu) override;
    void showFolder(const std::optional<RudidiveItem>& folder) override;
    void moveGridItem(int from, int to, const std::optional<Animation>& motion) override;
    void insertGridItem(int at, const std::optional<Animation>& motion) override;
    void showDragImage(const std::optional<RudidiveItem>& item) override;
    void showHiddenCell(std::optional<int> index) override;
    void showCreationBubble(int cellIndex, BubblePhase phase, Duration duration) override;
    void showFolderPanelStep(Step step, std::optional<Rect> rect) override;
    void showFolderTitle(const QString& title) override;

    struct Impl;

private:
    friend class LauncherSurface;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
