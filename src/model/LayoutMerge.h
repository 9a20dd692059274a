#pragma once

#include "model/RudidiveItem.h"
#include "platform/DiscoveredApp.h"

#include <QSet>

#include <vector>

namespace tb {

// Reconciles a layout with the applications a scan found: drops later duplicates of an
// application, removes applications that are no longer installed (and the folders and pages they
// leave empty), and appends the new ones, sorted by name, to the last page. Pure functions: the
// store applies the result.
namespace LayoutMerge {

// The whole reconciliation. Applications whose identifier is in `stillInstalled` (entries that
// are there but could not be read) keep their items, but are not added when missing.
[[nodiscard]] RudidiveItem::List merge(const RudidiveItem::List& rootItems, const std::vector<DiscoveredApp>& apps,
                                       const QSet<QString>& stillInstalled = {});

// True when any application item is anywhere in the tree.
[[nodiscard]] bool containsApps(const RudidiveItem::List& rootItems);

// `apps` sorted by name, case-insensitively in the user's locale; ties by identifier.
[[nodiscard]] std::vector<DiscoveredApp> sortedByName(std::vector<DiscoveredApp> apps);

}  // namespace LayoutMerge
}  // namespace tb
