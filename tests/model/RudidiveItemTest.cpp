/*
 * Tests for RudidiveItem, a value tree of pages, folders, apps, placeholders and unknown items
 * built with the make factories. They check that content gives only the children its kind holds,
 * that equality and qHash change with every field, including title, content kind, app fields and
 * child order, that copies do not share state, and that withChildren keeps an item's id and title.
 */
#include "model/RudidiveItem.h"

#include <gtest/gtest.h>

#include <QSet>

#include <unordered_set>

using namespace tb;

namespace {

// The date and bookmark can be changed, so the equality test can build variants that differ only
// in them.
RudidiveItem app(const QString& id, double date = 1.5, QByteArray bookmark = "bm") {
    return RudidiveItem::makeApp(id, id + " name", {id, date, std::move(bookmark)});
}

// The page holds app a, folder f, a placeholder and an unknown item; the folder's single page fp
// holds apps b and c.
RudidiveItem sampleTree() {
    RudidiveItem folderPage = RudidiveItem::makePage("fp", std::nullopt, {app("b"), app("c")});
    RudidiveItem folder = RudidiveItem::makeFolder("f", QString("Tools"), {folderPage});
    RudidiveItem placeholder("placeholder", std::nullopt, RudidiveItem::Content::placeholder());
    RudidiveItem unknown("u", std::nullopt, RudidiveItem::Content::unknown());
    return RudidiveItem::makePage("page-0", QString("Page 1"), {app("a"), folder, placeholder, unknown});
}

}  // namespace

TEST(RudidiveItem, ContentExposesOnlyItsOwnPayload) {
    const RudidiveItem page = sampleTree();
    EXPECT_EQ(page.kind(), RudidiveItem::Kind::page);
    EXPECT_EQ(page.content().items().size(), 4u);
    EXPECT_TRUE(page.content().pages().empty());

    // A page's children are items and a folder's children are pages; the accessor for the other
    // kind returns an empty list.
    const RudidiveItem& folder = page.content().items()[1];
    EXPECT_TRUE(folder.content().isFolder());
    EXPECT_EQ(folder.content().pages().size(), 1u);
    EXPECT_TRUE(folder.content().items().empty());

    const RudidiveItem& a = page.content().items()[0];
    EXPECT_EQ(a.content().appInfo().bundleID, "a");
    EXPECT_TRUE(a.children().empty());
}

TEST(RudidiveItem, EqualityAndHashCoverEveryField) {
    const RudidiveItem base = sampleTree();
    EXPECT_EQ(base, sampleTree());
    EXPECT_EQ(qHash(base), qHash(sampleTree()));

    // Each variant differs from the base tree in exactly one field, somewhere in the tree.
    std::vector<RudidiveItem> variants;
    variants.push_back(RudidiveItem("page-1", base.title(), base.content()));
    // A missing title and an empty title are different values.
    variants.push_back(RudidiveItem(base.id(), std::nullopt, base.content()));
    variants.push_back(RudidiveItem(base.id(), QString(""), base.content()));
    // Same id, title and children, but folder content instead of page content.
    variants.push_back(RudidiveItem(base.id(), base.title(), RudidiveItem::Content::folder(base.children())));
    auto withFirst = [&](RudidiveItem first) {
        RudidiveItem::List items = base.children();
        items[0] = std::move(first);
        return base.withChildren(items);
    };
    variants.push_back(withFirst(app("a", 2.5)));
    variants.push_back(withFirst(app("a", 1.5, "other")));
    variants.push_back(withFirst(RudidiveItem::makeApp("a", QString("a name"), {"a2", 1.5, "bm"})));
    RudidiveItem::List reordered = base.children();
    // Swaps the placeholder and the unknown item, so only the order of the children differs.
    std::swap(reordered[2], reordered[3]);
    variants.push_back(base.withChildren(reordered));
    RudidiveItem::List shorter = base.children();
    shorter.pop_back();
    variants.push_back(base.withChildren(shorter));

    std::unordered_set<std::size_t> hashes{qHash(base)};
    for (std::size_t i = 0; i < variants.size(); ++i) {
        EXPECT_NE(variants[i], base) << "variant " << i;
        hashes.insert(qHash(variants[i]));
    }
    // Not a requirement of hashing in general, but a hash that ignores a field would collide here.
    EXPECT_EQ(hashes.size(), variants.size() + 1);
}

TEST(RudidiveItem, PlaceholderAndUnknownAreDistinct) {
    const RudidiveItem placeholder("x", std::nullopt, RudidiveItem::Content::placeholder());
    const RudidiveItem unknown("x", std::nullopt, RudidiveItem::Content::unknown());
    EXPECT_NE(placeholder, unknown);
    EXPECT_NE(qHash(placeholder), qHash(unknown));
}

TEST(RudidiveItem, CopiesAreIndependentAndUsableInHashContainers) {
    RudidiveItem a = app("a");
    RudidiveItem copy = a;
    // Changing the copy's title leaves the original as it was.
    copy.setTitle(QString("Renamed"));
    EXPECT_EQ(a.title(), QString("a name"));
    EXPECT_NE(a, copy);

    QSet<RudidiveItem> set{a, app("a"), copy};
    // a and app("a") are equal and count once; the renamed copy is the second element.
    EXPECT_EQ(set.size(), 2);
    std::unordered_set<RudidiveItem> stdSet{a, app("a"), copy};
    EXPECT_EQ(stdSet.size(), 2u);
}

TEST(RudidiveItem, WithChildrenKeepsIdentityAndLeavesLeavesAlone) {
    const RudidiveItem page = sampleTree();
    const RudidiveItem emptied = page.withChildren({});
    EXPECT_EQ(emptied.id(), page.id());
    EXPECT_EQ(emptied.title(), page.title());
    EXPECT_TRUE(emptied.content().isPage());
    EXPECT_TRUE(emptied.children().empty());

    const RudidiveItem leaf = app("a");
    // An app has no children, so withChildren returns it unchanged.
    EXPECT_EQ(leaf.withChildren({app("b")}), leaf);
}
