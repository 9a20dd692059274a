#include "launcher/SearchIndex.h"

#include "launcher/SearchMatcher.h"

namespace tb {

SearchIndex::SearchIndex(const std::vector<RudidiveItem::List>& pages) {
    RudidiveItem::List all;
    for (const auto& page : pages) {
        all.insert(all.end(), page.begin(), page.end());
    }
    for (RudidiveItem& app : SearchMatcher::flattenApps(all)) {
        if (app.title()) {
            QString canonicalTitle = SearchMatcher::canonical(*app.title());
            entries_.push_back({std::move(app), std::move(canonicalTitle)});
        }
    }
}

RudidiveItem::List SearchIndex::search(const QString& query) const {
    const SearchMatcher matcher(query);
    RudidiveItem::List results;
    if (matcher.isEmpty()) {
        return results;
    }
    for (const Entry& entry : entries_) {
        if (matcher.matchesCanonical(entry.canonicalTitle)) {
            results.push_back(entry.item);
        }
    }
    return results;
}

}  // namespace tb
