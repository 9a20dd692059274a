#pragma once

#include "model/RudidiveItem.h"

#include <QString>

#include <vector>

namespace tb {

// The applications of the shown pages with their titles prepared for matching, so that a
// keystroke's search only compares strings: built once per rebuild of the pages, queried on
// every search. Matching is SearchMatcher's.
class SearchIndex {
public:
    explicit SearchIndex(const std::vector<RudidiveItem::List>& pages);

    // The applications whose title contains the trimmed query, in layout order.
    [[nodiscard]] RudidiveItem::List search(const QString& query) const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    void addApps(const RudidiveItem::List& items);

    struct Entry {
        RudidiveItem item;
        QString canonicalTitle;
    };
    std::vector<Entry> entries_;
};

}  // namespace tb
