/*
 * Formats the controller's state as the fixed one-line text declared with launcherStateLine, with
 * the search text escaped for its quotes.
 */
#include "launcher/LauncherStateText.h"

#include "launcher/LauncherViewController.h"

namespace tb {

QString quotedValue(const QString& text) {
    QString out = text;
    // Backslashes go first; escaping quotes first would double the backslash each quote gains. For
    // example, a"b\c becomes a\"b\\c.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return out;
}

QString launcherStateLine(const LauncherViewController& controller) {
    const auto selected = controller.selectedIndex();
    const QString selectedId =
        selected ? controller.filteredItems()[static_cast<std::size_t>(*selected)].id() : QStringLiteral("-");
    const auto folder = controller.activeFolder();
    return QStringLiteral("page=%1/%2 search=\"%3\" selected=%4 folder=%5 edit=%6 transition=%7")
        .arg(controller.displayedPageIndex())
        .arg(controller.displayedPages().size())
        .arg(quotedValue(controller.searchText()), selectedId, folder ? folder->id() : QStringLiteral("-"),
             controller.isWiggleActive() ? QStringLiteral("on") : QStringLiteral("off"),
             controller.transitions().state().name());
}

}  // namespace tb
