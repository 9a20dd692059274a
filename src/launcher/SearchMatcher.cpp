#include "launcher/SearchMatcher.h"

#include <algorithm>

namespace tb {

QString SearchMatcher::canonical(const QString& text) {
    const bool isAscii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    // Plain ASCII is already in composed form.
    return isAscii ? text.toLower() : text.toLower().normalized(QString::NormalizationForm_C);
}

SearchMatcher::SearchMatcher(const QString& text) : needle_(canonical(text.trimmed())) {}

bool SearchMatcher::isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool SearchMatcher::matchesTitle(const QString& title) const {
    // Both sides lower-cased and in canonical composition, so a decomposed query finds a
    // precomposed title and the other way round. A match must not end before a combining
    // mark: "q" does not find "q̃" (q + U+0303, which has no precomposed form).
    return matchesCanonical(canonical(title));
}

bool SearchMatcher::matchesCanonical(const QString& haystack) const {
    for (qsizetype at = haystack.indexOf(needle_); at >= 0; at = haystack.indexOf(needle_, at + 1)) {
        const qsizetype end = at + needle_.size();
        if (end >= haystack.size() || !haystack.at(end).isMark()) {
            return true;
        }
    }
    return false;
}

}  // namespace tb
