/*
 * Flattens the nested pages into one list of titled applications with their titles already in
 * canonical form, so each search is a linear scan of prepared strings.
 */
#include "launcher/SearchIndex.h"

#include "launcher/SearchMatcher.h"

namespace tb {

namespace {

// Counts every item and all its descendants, so the result is an upper bound: placeholders,
// folders and untitled apps are counted but never added.
std::size_t countItems(const RudidiveItem::List& items) {
    std::size_t count = items.size();
    for (const RudidiveItem& item : items) {
        count += countItems(item.children());
    }
    return count;
}

}  // namespace

SearchIndex::SearchIndex(const std::vector<RudidiveItem::List>& pages) {
    std::size_t capacity = 0;
    for (const auto& page : pages) {
        capacity += countItems(page);
    }
    // One allocation up front, so the recursive adds never reallocate.
    entries_.reserve(capacity);
    for (const auto& page : pages) {
        addApps(page);
    }
}

// Applications in layout order: folders contribute the items of their pages, placeholders,
// unknown entries and folders themselves nothing. Applications without a title are never found.
void SearchIndex::addApps(const RudidiveItem::List& items) {
    for (const RudidiveItem& item : items) {
        if (item.content().isApp()) {
            if (item.title()) {
                entries_.push_back({item, SearchMatcher::canonical(*item.title())});
            }
        } else if (item.content().isPage() || item.content().isFolder()) {
            addApps(item.children());
        }
    }
}

RudidiveItem::List SearchIndex::search(const QString& query) const {
    const SearchMatcher matcher(query);
    RudidiveItem::List results;
    // A blank query finds nothing rather than every application.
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
