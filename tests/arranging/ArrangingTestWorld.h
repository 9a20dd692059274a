#pragma once

#include "arranging/ArrangingController.h"
#include "launcher/FlowLayoutGeometry.h"
#include "launcher/LauncherTestWorld.h"

#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace tb::test {

// The launcher view model with the rearranging logic attached, and the pointer as the
// platform's drag and drop reports it to the shown grid.
struct ArrangingTestWorld : LauncherTestWorld {
    ArrangingController* arranging = nullptr;
    std::optional<Point> lastDragPoint;

    explicit ArrangingTestWorld(RudidiveItem::List roots = {}) : LauncherTestWorld(std::move(roots)) {}

    LauncherViewController& start() {
        auto& launcher = show();
        arranging = &session->arranging();
        return launcher;
    }

    [[nodiscard]] FlowLayoutGeometry geometry() const {
        return FlowLayoutGeometry(vm->flowLayout(), vm->shownGridFrame().size.width);
    }
    [[nodiscard]] Point centre(int index) const { return geometry().frameOfItem(index).center(); }
    // The middle of the gap after the item at `index` on its row.
    [[nodiscard]] Point gapAfter(int index) const {
        const Rect frame = geometry().frameOfItem(index);
        return {frame.maxX() + vm->flowLayout().interitemSpacing / 2, frame.midY()};
    }

    // Press item `index` and move the pointer off it, which starts an item drag; false when
    // no drag starts.
    bool beginDrag(int index) {
        lastDragPoint.reset();
        if (index < 0 || index >= static_cast<int>(vm->filteredItems().size())) {
            return false;
        }
        pressAndMoveItem(index);
        return state().drag().has_value() && state().isItemDragMoving();
    }
    bool moveTo(Point point) {
        lastDragPoint = point;
        const bool move = session->itemDragMoved(point);
        scheduler.runReady();
        return move;
    }
    // Rest at a point: a few dragging updates while time passes, as a still pointer sends them.
    void restAt(Point point, double secondsToWait) {
        moveTo(point);
        const int steps = static_cast<int>(secondsToWait / 0.05);
        for (int i = 0; i < steps; ++i) {
            scheduler.advance(seconds(0.05));
            if (state().isItemDragMoving()) {
                moveTo(point);
            }
        }
    }
    bool drop() {
        const Point at = lastDragPoint.value_or(Point{});
        const bool accepted = session->itemDragDropped(at);
        scheduler.runReady();
        return accepted;
    }
    void endOutside() {
        session->itemDragEndedOutside();
        scheduler.runReady();
    }
    void advance(double secondsToWait) { scheduler.advance(seconds(secondsToWait)); }

    [[nodiscard]] QStringList rootPageIds() const {
        QStringList result;
        for (const auto& root : store.roots) {
            result << ids(root.children()).join(QLatin1Char(' '));
        }
        return result;
    }
};

// What must hold of a stored layout, whatever was done to it: no placeholder, no empty page,
// no empty folder, no folder in a folder, and every application exactly once. Returns the first
// fault found, or an empty string.
inline QString layoutFault(const RudidiveItem::List& roots, std::map<QString, int>* appCounts) {
    for (const auto& root : roots) {
        if (!root.content().isPage()) {
            continue;
        }
        if (root.children().empty()) {
            return QStringLiteral("empty root page ") + root.id();
        }
        for (const auto& item : root.children()) {
            if (item.id() == QStringLiteral("placeholder") || item.content().isPlaceholder()) {
                return QStringLiteral("placeholder stored on page ") + root.id();
            }
            if (item.content().isApp()) {
                ++(*appCounts)[item.id()];
                continue;
            }
            if (!item.content().isFolder()) {
                continue;
            }
            if (item.children().empty()) {
                return QStringLiteral("empty folder ") + item.id();
            }
            for (const auto& folderPage : item.children()) {
                if (folderPage.children().empty()) {
                    return QStringLiteral("empty page in folder ") + item.id();
                }
                for (const auto& inner : folderPage.children()) {
                    if (inner.content().isFolder()) {
                        return QStringLiteral("folder ") + inner.id() + QStringLiteral(" inside folder ") + item.id();
                    }
                    if (inner.id() == QStringLiteral("placeholder") || inner.content().isPlaceholder()) {
                        return QStringLiteral("placeholder stored in folder ") + item.id();
                    }
                    ++(*appCounts)[inner.id()];
                }
            }
        }
    }
    for (const auto& [id, count] : *appCounts) {
        if (count > 1) {
            return QStringLiteral("%1 stored %2 times").arg(id).arg(count);
        }
    }
    return {};
}

}  // namespace tb::test
