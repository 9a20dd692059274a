#pragma once

#include "model/RudidiveItem.h"

#include <QString>

namespace tb {

// Finds applications by title: the query, trimmed, is looked for in each lower-cased title as
// a substring, with canonically equivalent spellings (a precomposed "é" and "e" followed by a
// combining accent) matching each other. No other folding, no ranking.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString& text);

    // The query after trimming; empty means no search.
    [[nodiscard]] bool isEmpty() const { return needle_.isEmpty(); }
    [[nodiscard]] bool matches(const RudidiveItem& item) const;
    [[nodiscard]] bool matchesTitle(const QString& title) const;

    // Applications of these items in layout order: pages give their items, folders the items
    // of their pages; placeholders, unknown entries and folders themselves give nothing.
    [[nodiscard]] static RudidiveItem::List flattenApps(const RudidiveItem::List& items);
    // The matching applications among `items`, flattened, in order.
    [[nodiscard]] RudidiveItem::List filter(const RudidiveItem::List& items) const;

    // A title as matching compares it: lower-cased, in canonical decomposition.
    [[nodiscard]] static QString canonical(const QString& text);
    // Matches a title already prepared with canonical().
    [[nodiscard]] bool matchesCanonical(const QString& canonicalTitle) const;

    // Text that counts as no search once trimmed.
    [[nodiscard]] static bool isBlank(const QString& text);

private:
    QString needle_;  // lower-cased, in canonical decomposition
};

}  // namespace tb
