/*
 * Implements the shared-data layout node. Each RudidiveItem holds a reference-counted Data with
 * id, title and Content, and Content holds the kind tag, the child list and the application info.
 * Each factory builds Content for one kind and leaves the other fields empty. Equality and the
 * qHash overloads walk the same fields recursively through the children, so equal trees hash
 * alike.
 */
#include "model/RudidiveItem.h"

#include <QHashFunctions>

#include <utility>

namespace tb {

namespace {
// A single static empty list lets items() and pages() return a reference for the wrong kind
// without building a temporary.
const RudidiveItem::List& emptyList() {
    static const RudidiveItem::List empty;
    return empty;
}
}  // namespace

RudidiveItem::Content::Content(Kind kind, List children, AppInfo app)
    : kind_(kind), children_(std::move(children)), app_(std::move(app)) {}

RudidiveItem::Content RudidiveItem::Content::page(List items) {
    return Content(Kind::page, std::move(items), {});
}

RudidiveItem::Content RudidiveItem::Content::folder(List pages) {
    return Content(Kind::folder, std::move(pages), {});
}

RudidiveItem::Content RudidiveItem::Content::app(AppInfo info) {
    return Content(Kind::app, {}, std::move(info));
}

RudidiveItem::Content RudidiveItem::Content::placeholder() {
    return Content(Kind::placeholder, {}, {});
}

RudidiveItem::Content RudidiveItem::Content::unknown() {
    return Content(Kind::unknown, {}, {});
}

const RudidiveItem::List& RudidiveItem::Content::items() const {
    return kind_ == Kind::page ? children_ : emptyList();
}

const RudidiveItem::List& RudidiveItem::Content::pages() const {
    return kind_ == Kind::folder ? children_ : emptyList();
}

bool operator==(const RudidiveItem::Content& a, const RudidiveItem::Content& b) {
    return a.kind_ == b.kind_ && a.app_ == b.app_ && a.children_ == b.children_;
}

RudidiveItem::RudidiveItem(QString id, std::optional<QString> title, Content content)
    : d_(new Data(std::move(id), std::move(title), std::move(content))) {}

// The source gets the shared empty data instead of a null pointer, so its accessors, which
// dereference d_, stay usable.
RudidiveItem::RudidiveItem(RudidiveItem&& other) noexcept : d_(std::exchange(other.d_, emptyData())) {}

RudidiveItem& RudidiveItem::operator=(RudidiveItem&& other) noexcept {
    // Swapping hands this item's former data to the source, which releases it when it is
    // destroyed.
    d_.swap(other.d_);
    return *this;
}

const QSharedDataPointer<RudidiveItem::Data>& RudidiveItem::emptyData() {
    // Every item moved from by construction shares this one Data. setTitle on such an item
    // detaches through the non-const pointer, so the static value itself is never changed.
    static const QSharedDataPointer<Data> empty(new Data(QString(), std::nullopt, Content::unknown()));
    return empty;
}

// Builds a new node with the same id and title, leaving the original and any copies that share its
// data untouched.
RudidiveItem RudidiveItem::withChildren(List children) const {
    switch (kind()) {
        case Kind::page:
            return RudidiveItem(id(), title(), Content::page(std::move(children)));
        case Kind::folder:
            return RudidiveItem(id(), title(), Content::folder(std::move(children)));
        default:
            return *this;
    }
}

RudidiveItem RudidiveItem::makePage(QString id, std::optional<QString> title, List items) {
    return RudidiveItem(std::move(id), std::move(title), Content::page(std::move(items)));
}

RudidiveItem RudidiveItem::makeFolder(QString id, std::optional<QString> title, List pages) {
    return RudidiveItem(std::move(id), std::move(title), Content::folder(std::move(pages)));
}

RudidiveItem RudidiveItem::makeApp(QString id, std::optional<QString> title, AppInfo info) {
    return RudidiveItem(std::move(id), std::move(title), Content::app(std::move(info)));
}

bool operator==(const RudidiveItem& a, const RudidiveItem& b) {
    // Shared data is equal to itself: unchanged subtrees compare in one step.
    if (a.d_.constData() == b.d_.constData()) {
        return true;
    }
    return a.id() == b.id() && a.title() == b.title() && a.content() == b.content();
}

std::size_t qHash(const RudidiveItem::AppInfo& info, std::size_t seed) {
    // +0.0 and -0.0 compare equal, so they must hash alike.
    const double date = info.modificationDate == 0 ? 0.0 : info.modificationDate;
    return ::qHashMulti(seed, info.bundleID, date, info.bookmark);
}

std::size_t qHash(const RudidiveItem::Content& content, std::size_t seed) {
    // The kind tag seeds the chain, so a placeholder and an unknown entry, which have no other
    // fields, start from different tags.
    std::size_t h = ::qHash(static_cast<int>(content.kind()), seed);
    if (content.isApp())
        return qHash(content.appInfo(), h);
    for (const RudidiveItem& child : content.children()) h = qHash(child, h);
    return h;
}

std::size_t qHash(const RudidiveItem& item, std::size_t seed) {
    std::size_t h = ::qHash(item.id(), seed);
    // Seeding with h ^ 1 for a present title and hashing the int 0 for a missing one feeds
    // different inputs into the chain. This keeps an absent title apart from an empty one, as
    // equality does.
    h = item.title() ? ::qHash(*item.title(), h ^ 1u) : ::qHash(0, h);
    return qHash(item.content(), h);
}

}  // namespace tb
