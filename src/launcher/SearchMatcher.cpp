#include "launcher/SearchMatcher.h"

#include <algorithm>

namespace tb {
namespace {

void appendApps(const RudidiveItem& item, RudidiveItem::List& out) {
    switch (item.kind()) {
        case RudidiveItem::Kind::app:
            out.push_back(item);
            break;
        case RudidiveItem::Kind::page:
        case RudidiveItem::Kind::folder:
            for (const RudidiveItem& child : item.children()) {
                appendApps(child, out);
            }
            break;
        case RudidiveItem::Kind::placeholder:
        case RudidiveItem::Kind::unknown:
            break;
    }
}

}  // namespace

QString SearchMatcher::canonical(const QString& text) {
    const bool isAscii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    // Plain ASCII is its own decomposition.
    return isAscii ? text.toLower() : text.toLower().normalized(QString::NormalizationForm_D);
}

SearchMatcher::SearchMatcher(const QString& text) : needle_(canonical(text.trimmed())) {}

bool SearchMatcher::isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool SearchMatcher::matchesTitle(const QString& title) const {
    // Both sides lower-cased and decomposed, so a decomposed query finds a precomposed title
    // and the other way round. A match must not end inside a composed character: "e" does
    // not find "é" (its decomposition "e" + U+0301 would otherwise contain it).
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

bool SearchMatcher::matches(const RudidiveItem& item) const {
    return item.content().isApp() && item.title().has_value() && matchesTitle(*item.title());
}

RudidiveItem::List SearchMatcher::flattenApps(const RudidiveItem::List& items) {
    RudidiveItem::List apps;
    for (const RudidiveItem& item : items) {
        appendApps(item, apps);
    }
    return apps;
}

RudidiveItem::List SearchMatcher::filter(const RudidiveItem::List& items) const {
    RudidiveItem::List results;
    for (RudidiveItem& app : flattenApps(items)) {
        if (matches(app)) {
            results.push_back(std::move(app));
        }
    }
    return results;
}

}  // namespace tb
