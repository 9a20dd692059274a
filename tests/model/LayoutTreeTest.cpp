#include "model/LayoutTree.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tb;
using namespace tb::layout;

namespace {

RudidiveItem app(const QString& id) {
    return RudidiveItem::makeApp(id, id, {id, 0, {}});
}

RudidiveItem page(const QString& id, RudidiveItem::List items) {
    return RudidiveItem::makePage(id, std::nullopt, std::move(items));
}

// Two root pages; the folder "f" holds two pages, the second page a placeholder-shaped app.
RudidiveItem::List sampleTree() {
    const RudidiveItem folder =
        RudidiveItem::makeFolder("f", QString("Tools"), {page("fp0", {app("b"), app("c")}), page("fp1", {app("d")})});
    return {page("p0", {app("a"), folder}), page("p1", {app("e"), app("x")})};
}

// The tree as one line: pages in brackets, a folder's pages in parentheses.
QString shape(const RudidiveItem::List& items) {
    QStringList parts;
    for (const RudidiveItem& item : items) {
        if (item.content().isPage()) {
            parts << QStringLiteral("[%1]").arg(shape(item.children()));
        } else if (item.content().isFolder()) {
            parts << QStringLiteral("%1(%2)").arg(item.id(), shape(item.children()));
        } else {
            parts << item.id();
        }
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

TEST(LayoutTree, PlaceholderIsRecognisedByIdAlone) {
    EXPECT_TRUE(isPlaceholder(makePlaceholder()));
    EXPECT_TRUE(makePlaceholder().content().isPlaceholder());
    // An application that carries the id is a placeholder; placeholder content under another id is not.
    EXPECT_TRUE(isPlaceholder(app("placeholder")));
    EXPECT_FALSE(isPlaceholder(RudidiveItem("p", std::nullopt, RudidiveItem::Content::placeholder())));
    EXPECT_EQ(shape(withoutPlaceholders({makePlaceholder(), app("a"), app("placeholder"), app("b")})),
              QStringLiteral("a b"));
}

TEST(LayoutTree, ListHelpers) {
    RudidiveItem::List items{app("a"), app("b"), app("a"), app("c")};
    EXPECT_EQ(indexOfId(items, "a"), 0);
    EXPECT_EQ(indexOfId(items, "c"), 3);
    EXPECT_EQ(indexOfId(items, "z"), std::nullopt);
    EXPECT_TRUE(removeFirstId(items, "a"));
    EXPECT_EQ(shape(items), QStringLiteral("b a c"));
    EXPECT_FALSE(removeFirstId(items, "z"));
    items.push_back(app("b"));
    EXPECT_EQ(removeAllIds(items, "b"), 2);
    EXPECT_EQ(shape(items), QStringLiteral("a c"));
    EXPECT_EQ(removeAllIds(items, "z"), 0);
}

TEST(LayoutTree, FlattensPagesAndFolders) {
    EXPECT_EQ(shape(flatten({{app("a"), app("b")}, {}, {app("c")}})), QStringLiteral("a b c"));
    EXPECT_TRUE(flatten({}).empty());
    const RudidiveItem folder = *findFolder(sampleTree(), "f");
    EXPECT_EQ(shape(itemsOfFolder(folder)), QStringLiteral("b c d"));
    // Children that are not pages carry no items of the folder.
    const RudidiveItem odd = RudidiveItem::makeFolder("g", std::nullopt, {app("stray"), page("gp", {app("h")})});
    EXPECT_EQ(shape(itemsOfFolder(odd)), QStringLiteral("h"));
    EXPECT_EQ(pageItems(odd.children()).size(), 1u);
}

TEST(LayoutTree, FindsAtAnyDepth) {
    const RudidiveItem::List tree = sampleTree();
    struct Case {
        const char* id;
        bool found;
        bool isFolder;
    };
    const Case cases[] = {
        {"p1", true, false}, {"a", true, false}, {"f", true, true},   {"fp1", true, false},
        {"d", true, false},  {"x", true, false}, {"z", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const RudidiveItem* found = findById(tree, c.id);
        EXPECT_EQ(found != nullptr, c.found);
        EXPECT_EQ(containsId(tree, c.id), c.found);
        if (found) {
            EXPECT_EQ(found->id(), QString(c.id));
        }
        EXPECT_EQ(findFolder(tree, c.id).has_value(), c.isFolder);
    }
    // A folder is found even when an earlier item of another kind has its id.
    const RudidiveItem::List shadowed{page("p", {app("f"), RudidiveItem::makeFolder("f", std::nullopt, {})})};
    EXPECT_TRUE(findFolder(shadowed, "f")->content().isFolder());
}

TEST(LayoutTree, ReplacesAndRemovesAtAnyDepth) {
    const RudidiveItem::List tree = sampleTree();
    struct Case {
        const char* id;
        const char* afterReplace;  // with the application "n"
        const char* afterRemove;   // null: no such item, nothing changes
    };
    const Case cases[] = {
        {"a", "[n f([b c] [d])] [e x]", "[f([b c] [d])] [e x]"},
        {"x", "[a f([b c] [d])] [e n]", "[a f([b c] [d])] [e]"},
        {"c", "[a f([b n] [d])] [e x]", "[a f([b] [d])] [e x]"},
        // The folder's page left empty goes with its last item.
        {"d", "[a f([b c] [n])] [e x]", "[a f([b c])] [e x]"},
        {"f", "[a n] [e x]", "[a] [e x]"},
        {"p1", "[a f([b c] [d])] n", "[a f([b c] [d])]"},
        {"z", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto replaced = replaceById(tree, c.id, app("n"));
        const auto removed = removeById(tree, c.id);
        ASSERT_EQ(replaced.has_value(), c.afterReplace != nullptr);
        ASSERT_EQ(removed.has_value(), c.afterRemove != nullptr);
        if (replaced) {
            EXPECT_EQ(shape(*replaced), QString(c.afterReplace));
            EXPECT_EQ(shape(*removed), QString(c.afterRemove));
        }
    }
    EXPECT_EQ(shape(tree), QStringLiteral("[a f([b c] [d])] [e x]"));  // the input is untouched
    // A root page left empty goes too; only the first of two equal ids is edited.
    EXPECT_EQ(shape(*removeById({page("p0", {app("a")}), page("p1", {app("a")})}, "a")), QStringLiteral("[a]"));
}

TEST(LayoutTree, PageNamesAndFolderTitles) {
    EXPECT_EQ(rootPageId(0), QStringLiteral("page-0"));
    EXPECT_EQ(folderPageId("f", 2), QStringLiteral("f-page-2"));
    EXPECT_EQ(pageTitle(0), QStringLiteral("Page 1"));
    EXPECT_EQ(pageTitle(11), QStringLiteral("Page 12"));
    EXPECT_EQ(shownFolderTitle(RudidiveItem::makeFolder("f", QString("Tools"), {})), QStringLiteral("Tools"));
    EXPECT_EQ(shownFolderTitle(RudidiveItem::makeFolder("f", QString(""), {})), QStringLiteral("Folder"));
    EXPECT_EQ(shownFolderTitle(RudidiveItem::makeFolder("f", std::nullopt, {})), QStringLiteral("Folder"));
}
