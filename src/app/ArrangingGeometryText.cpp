/*
 * Builds the one line of rearranging geometry. The shown grid's items are laid out with
 * FlowLayoutGeometry at the grid's width, and each item whose icon centre falls inside the clip
 * rectangle is kept. Page-dot centres and the open folder's panel and title follow, then the drag
 * and bubble state read from LauncherState and ArrangingController. Numbers pass through
 * std::lround and ids through idWord, so every field stays one space-separated word a script can
 * split on.
 */
#include "app/ArrangingGeometryText.h"

#include "arranging/ArrangingController.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherViewController.h"
#include "launcher/PageIndicatorGeometry.h"

#include <QStringList>

#include <cmath>

namespace tb {
namespace {

// std::lround rounds halves away from zero: 12.5 gives "13" and -12.5 gives "-13".
QString number(double value) { return QString::number(std::lround(value)); }

QString pointText(Point p) { return number(p.x) + QLatin1Char(',') + number(p.y); }

QString rectText(const Rect& r) {
    return pointText(r.origin) + QLatin1Char(',') + number(r.size.width) + QLatin1Char(',') + number(r.size.height);
}

// An id as one word: between double quotes when it would not read back as one.
QString idWord(const QString& id) {
    // An empty id is not plain, so it is written as a pair of double quotes and the field still
    // holds a word.
    const bool plain = !id.isEmpty() && std::none_of(id.begin(), id.end(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\\');
    });
    if (plain) {
        return id;
    }
    QString out;
    out.reserve(id.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : id) {
        // Example: the id a"b is written as "a\"b". Newline, carriage return and tab become
        // two-character escapes, so the output stays on one line. Other whitespace stays as it is
        // between the quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString dragPhaseName(DragSessionPhase phase) {
    switch (phase) {
        case DragSessionPhase::none:
            return QStringLiteral("none");
        case DragSessionPhase::moving:
            return QStringLiteral("moving");
        case DragSessionPhase::ending:
            return QStringLiteral("ending");
    }
    // Reached only for a value outside the listed enumerators; it gives "none" rather than running
    // off the end of the function.
    return QStringLiteral("none");
}

QString bubblePhaseName(ArrangingController::BubblePhase phase) {
    using Phase = ArrangingController::BubblePhase;
    switch (phase) {
        case Phase::none:
            return QStringLiteral("none");
        case Phase::growing:
            return QStringLiteral("growing");
        case Phase::holding:
            return QStringLiteral("holding");
        case Phase::fading:
            return QStringLiteral("fading");
    }
    return QStringLiteral("none");
}

}  // namespace

Point iconCentreInCell(const Rect& cellFrame) {
    return grid::iconFrameInCell(cellFrame).center();
}

QString arrangingGeometryLine(const LauncherViewController& launcher, const ArrangingController& arranging) {
    const LauncherRootLayout root = launcher.rootLayout();
    const bool folderShown = launcher.isShowingFolder();
    const Rect grid = launcher.shownGridFrame();
    // What the window clips the grid to: cells outside it are not on screen.
    const Rect clip = folderShown ? root.folderGrid : root.mainContainer;
    const grid::FlowLayoutParams& params = launcher.flowLayout();
    // Frames from this geometry are relative to the grid's origin, which is why the loop below
    // adds grid.origin to each centre.
    const FlowLayoutGeometry geometry(params, grid.size.width);

    QStringList cells;
    const RudidiveItem::List& items = launcher.filteredItems();
    // Index i is the item's position in filteredItems. Cells whose centre lies outside the clip
    // are dropped, so the cells count can be smaller than the item count.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Point centre = iconCentreInCell(geometry.frameOfItem(i)) + grid.origin;
        if (clip.contains(centre)) {
            cells << idWord(items[static_cast<std::size_t>(i)].id()) + QLatin1Char('@') + pointText(centre);
        }
    }

    QStringList dots;
    const int pageCount = static_cast<int>(launcher.displayedPages().size());
    // With zero or one page no dots are listed, and the line carries dots=0.
    if (pageCount >= 2) {
        for (int i = 0; i < pageCount; ++i) {
            dots << pointText(PageIndicatorGeometry::dotRect(i, pageCount, root.pageControl.size).center() +
                              root.pageControl.origin);
        }
    }

    const LauncherState& state = launcher.state();
    const auto& drag = state.drag();
    const auto& hovering = arranging.hoveringFolderItem();
    QStringList fields;
    // Each count comes before its entries, so a reader knows how many words follow, for example
    // "cells=2 a@100,200 b@180,200".
    fields << QStringLiteral("cells=%1").arg(cells.size()) << cells;
    fields << (folderShown ? QStringLiteral("grid=folder") : QStringLiteral("grid=main"))
           << QStringLiteral("gridRect=") + rectText(clip) << QStringLiteral("cols=%1").arg(geometry.itemsPerRow())
           << QStringLiteral("pitch=") + pointText({params.itemSize.width + params.interitemSpacing,
                                                    params.itemSize.height + params.lineSpacing});
    fields << QStringLiteral("dots=%1").arg(dots.size()) << dots;
    fields << QStringLiteral("panel=") + (folderShown ? rectText(root.folderPanel) : QStringLiteral("-"))
           << QStringLiteral("title=") + (folderShown ? pointText(root.folderTitle.center()) : QStringLiteral("-"));
    fields << QStringLiteral("drag=") + dragPhaseName(state.dragPhase())
           << QStringLiteral("dragged=") + (drag ? idWord(drag->item.id()) : QStringLiteral("-"))
           << QStringLiteral("hover=") +
                  (drag && drag->hoverIndex ? QString::number(*drag->hoverIndex) : QStringLiteral("-"))
           << QStringLiteral("detached=") + (drag && drag->isDetached() ? QStringLiteral("yes") : QStringLiteral("no"))
           << QStringLiteral("bubble=") + bubblePhaseName(arranging.bubblePhase())
           << QStringLiteral("hovering=") + (hovering ? idWord(hovering->id()) : QStringLiteral("-"))
           << QStringLiteral("folderExit=") +
                  (arranging.isFolderExitPending() ? QStringLiteral("pending") : QStringLiteral("idle"));
    // Fields are joined with single spaces.
    return fields.join(QLatin1Char(' '));
}

}  // namespace tb
