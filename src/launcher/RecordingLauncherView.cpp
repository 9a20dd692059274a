/*
 * Records what the launcher is told instead of drawing it: each call stores its arguments in the
 * public fields, and calls that change the picture append a line to `log`. Animations finish on
 * the main queue after their duration through `lifetime_`'s guard. `springBackGeneration_` is
 * shared by the three moved-view calls, so a later one turns a pending spring-back into a no-op.
 */
#include "launcher/RecordingLauncherView.h"

namespace tb {

void RecordingLauncherView::reloadGrid(const RudidiveItem::List& newItems) {
    ++gridReloads;
    items = newItems;
    // A reload drops the selection, so a selection seen afterwards must have come from a later
    // showSelection.
    selection.reset();
}

void RecordingLauncherView::showSelection(std::optional<int> index) {
    selection = index;
}

void RecordingLauncherView::showPageControl(int pages, int current) {
    numberOfPages = pages;
    currentPage = current;
}

void RecordingLauncherView::showSearchText(const QString& text) {
    searchText = text;
}

void RecordingLauncherView::showEditMode(bool isWiggling) {
    // A line is logged only on a change, so repeated calls with the same value add nothing.
    if (wiggling != isWiggling) {
        log << (isWiggling ? QStringLiteral("wiggle start") : QStringLiteral("wiggle stop"));
    }
    wiggling = isWiggling;
}

void RecordingLauncherView::applyFlowLayout(grid::GridKind, const grid::FlowLayoutParams& params) {
    ++flowLayoutChanges;
    flowLayout = params;
}

void RecordingLauncherView::showItemMenu(const ItemMenu& menu) {
    itemMenu = menu;
    QStringList titles;
    for (const auto& entry : menu.entries) {
        // Separators log as "-": entries Open, a separator and Remove give "menu Open | - |
        // Remove".
        titles << (entry.action == ItemMenu::Action::separator ? QStringLiteral("-") : entry.title);
    }
    log << QStringLiteral("menu ") + titles.join(QStringLiteral(" | "));
}

void RecordingLauncherView::showFolder(const std::optional<RudidiveItem>& shown) {
    folder = shown;
}

void RecordingLauncherView::moveGridItem(int from, int to, const std::optional<Animation>& motion) {
    ++gridMoves;
    // Every move is counted in `gridMoves`; only those given a motion are counted in
    // `animatedGridUpdates`.
    animatedGridUpdates += motion ? 1 : 0;
    Q_UNUSED(from);
    Q_UNUSED(to);
}

void RecordingLauncherView::insertGridItem(int at, const std::optional<Animation>& motion) {
    ++gridMoves;
    animatedGridUpdates += motion ? 1 : 0;
    Q_UNUSED(at);
}

void RecordingLauncherView::showDragImage(const std::optional<RudidiveItem>& item) {
    dragImage = item;
}

void RecordingLauncherView::showCreationBubble(int cellIndex, BubblePhase phase, Duration duration) {
    // Indexed by the phase's enum value, so the order here must follow BubblePhase's declaration
    // order.
    static const char* const names[] = {"grow", "hold", "fade", "cancel"};
    log << QStringLiteral("bubble %1 %2 %3s")
               .arg(QLatin1String(names[static_cast<int>(phase)]))
               .arg(cellIndex)
               .arg(toSeconds(duration));
}

void RecordingLauncherView::showFolderPanelStep(Step step, std::optional<Rect> rect) {
    static const char* const names[] = {"present", "header in", "grid in", "dismiss", "hidden"};
    QString line = QStringLiteral("panel ") + QLatin1String(names[static_cast<int>(step)]);
    if ((step == Step::present || step == Step::dismiss)) {
        line += rect ? QStringLiteral(" from icon") : QStringLiteral(" in place");
        if (step == Step::dismiss && rect) {
            // A dismiss with a rect replaces the whole line, so it logs "panel dismiss into icon"
            // rather than "panel dismiss from icon".
            line = QStringLiteral("panel dismiss into icon");
        }
    }
    log << line;
}

void RecordingLauncherView::setMovedViewOffset(double x) {
    // Bumping the generation makes any pending spring-back callback do nothing, so it cannot zero
    // `presentation` after this offset.
    ++springBackGeneration_;
    offset = x;
    presentation = x;
}

void RecordingLauncherView::resetMovedView() {
    ++springBackGeneration_;
    offset = 0;
    presentation = 0;
}

void RecordingLauncherView::springBackMovedView(const Animation& motion) {
    // Dereferences the end time, so the animation passed in is expected to have one.
    const Duration duration = *motion.endTime();
    // The target drops to 0 at once, but the on-screen position keeps its old value until the
    // duration passes: after a 0.35 s spring-back, `presentation` still holds the old offset until
    // 0.35 s of queue time has gone by.
    offset = 0;
    log << QStringLiteral("spring back %1 s").arg(toSeconds(duration), 0, 'f', 2);
    const int generation = ++springBackGeneration_;
    main_.asyncAfter(duration, lifetime_.guard([this, generation] {
        if (generation == springBackGeneration_) {
            presentation = 0;
        }
    }));
}

bool RecordingLauncherView::runPageTransition(int transitionId, int direction, double liveOffset, Duration duration) {
    log << QStringLiteral("transition %1 direction %2 from %3 over %4 s")
               .arg(transitionId)
               .arg(direction)
               .arg(liveOffset, 0, 'f', 2)
               .arg(toSeconds(duration), 0, 'f', 3);
    offset = 0;
    presentation = 0;
    // Both offsets are already zeroed, so without animation the page shows in place and no
    // completion is ever reported.
    if (!animatesTransitions) {
        return false;
    }
    main_.asyncAfter(duration, lifetime_.guard([this, transitionId] {
        // Looked up when the timer fires, so a handler set after this call is still reached.
        if (onTransitionComplete) {
            onTransitionComplete(transitionId);
        }
    }));
    return true;
}

}  // namespace tb
