#pragma once

#include "base/Lifetime.h"
#include "base/Queue.h"
#include "launcher/LauncherView.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tb {

// A launcher view without pixels, for tests and the simulator: it remembers what it was told,
// keeps a log of it, and finishes every animation after its duration on the given queue (in
// virtual time under a VirtualScheduler), reporting page transitions through
// `onTransitionComplete`.
class RecordingLauncherView final : public LauncherWindowView {
public:
    explicit RecordingLauncherView(Queue& mainQueue) : main_(mainQueue) {}

    std::function<void(int transitionId)> onTransitionComplete;
    // Show the page without animation (a view with no layer yet).
    bool animatesTransitions = true;

    // What the view shows now.
    RudidiveItem::List items;
    std::optional<int> selection;
    int numberOfPages = 0;
    int currentPage = 0;
    QString searchText;
    bool searchFieldFocused = false;
    RudidiveItem::List preparedItems;
    bool wiggling = false;
    std::optional<RudidiveItem> folder;
    std::optional<ItemMenu> itemMenu;
    std::optional<RudidiveItem> dragImage;
    std::optional<int> hiddenCell;
    QString folderTitle;
    int gridReloads = 0;          // every reloadGrid, so tests can tell a needless one
    int flowLayoutChanges = 0;    // every applyFlowLayout, for the same reason
    int gridMoves = 0;            // cell moves and insertions since the last reload
    int animatedGridUpdates = 0;  // of which animated
    grid::FlowLayoutParams flowLayout;
    double offset = 0;        // what the moved view was last told to hold
    double presentation = 0;  // where it is on screen
    QStringList log;          // one line per call that changes what is seen

    [[nodiscard]] bool isPageControlHidden() const { return numberOfPages < 2; }

    void reloadGrid(const RudidiveItem::List& newItems) override;
    void showSelection(std::optional<int> index) override;
    void showPageControl(int pages, int current) override;
    void showSearchText(const QString& text) override;
    void showSearchFieldFocused(bool focused) override { searchFieldFocused = focused; }
    void prepareItems(const RudidiveItem::List& items) override { preparedItems = items; }
    void showEditMode(bool isWiggling) override;
    void applyFlowLayout(grid::GridKind kind, const grid::FlowLayoutParams& params) override;
    void showItemMenu(const ItemMenu& menu) override;
    void showFolder(const std::optional<RudidiveItem>& shown) override;
    void moveGridItem(int from, int to, const std::optional<Animation>& motion) override;
    void insertGridItem(int at, const std::optional<Animation>& motion) override;
    void showDragImage(const std::optional<RudidiveItem>& item) override;
    void showHiddenCell(std::optional<int> index) override { hiddenCell = index; }
    void showCreationBubble(int cellIndex, BubblePhase phase, Duration duration) override;
    void showFolderPanelStep(Step step, std::optional<Rect> rect) override;
    void showFolderTitle(const QString& title) override { folderTitle = title; }

    void setMovedViewOffset(double x) override;
    void resetMovedView() override;
    void springBackMovedView(const Animation& motion) override;
    [[nodiscard]] double movedViewPresentationOffset() const override { return presentation; }
    bool runPageTransition(int transitionId, int direction, double liveOffset, Duration duration) override;

private:
    Queue& main_;
    int springBackGeneration_ = 0;
    LifetimeGuard lifetime_;
};

}  // namespace tb
