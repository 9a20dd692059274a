#pragma once

#include <QString>

namespace tb {

// Finds applications by title: the query, trimmed, is looked for in each lower-cased title as
// a substring, with canonically equivalent spellings (a precomposed "é" and "e" followed by a
// combining accent) matching each other, and never ending inside a composed character. No
// other folding, no ranking.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString& text);

    // The query after trimming; empty means no search.
    [[nodiscard]] bool isEmpty() const { return needle_.isEmpty(); }
    [[nodiscard]] bool matchesTitle(const QString& title) const;

    // A title as matching compares it: lower-cased, in canonical composition.
    [[nodiscard]] static QString canonical(const QString& text);
    // Matches a title already prepared with canonical().
    [[nodiscard]] bool matchesCanonical(const QString& canonicalTitle) const;

    // Text that counts as no search once trimmed.
    [[nodiscard]] static bool isBlank(const QString& text);

private:
    QString needle_;  // lower-cased, in canonical composition
};

}  // namespace tb
