#include "launcher/RecordingLauncherView.h"

namespace tb {

void RecordingLauncherView::reloadGrid(const RudidiveItem::List& newItems) {
    items = newItems;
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
    if (wiggling != isWiggling) {
        log << (isWiggling ? QStringLiteral("wiggle start") : QStringLiteral("wiggle stop"));
    }
    wiggling = isWiggling;
}

void RecordingLauncherView::applyFlowLayout(grid::GridKind, const grid::FlowLayoutParams& params) {
    flowLayout = params;
}

void RecordingLauncherView::showItemMenu(const ItemMenu& menu) {
    itemMenu = menu;
    QStringList titles;
    for (const auto& entry : menu.entries) {
        titles << (entry.action == ItemMenu::Action::separator ? QStringLiteral("-") : entry.title);
    }
    log << QStringLiteral("menu ") + titles.join(QStringLiteral(" | "));
}

void RecordingLauncherView::showFolder(const std::optional<RudidiveItem>& shown) {
    folder = shown;
}

void RecordingLauncherView::setMovedViewOffset(double x) {
    ++springBackGeneration_;
    offset = x;
    presentation = x;
}

void RecordingLauncherView::resetMovedView() {
    ++springBackGeneration_;
    offset = 0;
    presentation = 0;
}

void RecordingLauncherView::springBackMovedView(Duration duration) {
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
    if (!animatesTransitions) {
        return false;
    }
    main_.asyncAfter(duration, lifetime_.guard([this, transitionId] {
        if (onTransitionComplete) {
            onTransitionComplete(transitionId);
        }
    }));
    return true;
}

}  // namespace tb
