/*
 * Checks LayoutMerge::merge, which reconciles a stored layout with a list of discovered apps. Apps
 * no longer installed and repeated ones are removed, folders and pages they leave empty go, and
 * new apps are appended in name order. Small builders make items and discovered apps, and results
 * are compared as LayoutDump text so that a mismatch shows the whole tree. The optional third
 * argument names apps whose entries could not be read: they keep their places but are not added.
 */
#include "model/LayoutDump.h"
#include "model/LayoutMerge.h"

#include <gtest/gtest.h>

using namespace tb;

namespace {

using Item = RudidiveItem;

// Stored apps get date 1 by default and the bookmark "stored", so a merged result shows whether
// stored or scanned values won.
Item app(const QString& bundleID, double date = 1) {
    return Item::makeApp(bundleID, bundleID, {bundleID, date, "stored"});
}
Item page(const QString& id, Item::List items) {
    return Item::makePage(id, QString("P ") + id, std::move(items));
}
Item folder(const QString& id, Item::List pages) {
    return Item::makeFolder(id, QString("F ") + id, std::move(pages));
}
Item placeholder() {
    return Item("placeholder", std::nullopt, Item::Content::placeholder());
}
Item unknown(const QString& id) {
    return Item(id, std::nullopt, Item::Content::unknown());
}

// Discovered apps always carry date 99 and "fresh", the opposite markers to app(); the name
// defaults to the bundle ID.
DiscoveredApp found(const QString& bundleID, const QString& name = {}) {
    return {name.isEmpty() ? bundleID : name, bundleID, "/apps/" + bundleID, 99, "fresh"};
}

std::vector<DiscoveredApp> installed(std::initializer_list<const char*> ids) {
    std::vector<DiscoveredApp> apps;
    for (const char* id : ids) apps.push_back(found(id));
    return apps;
}

std::string dump(const Item::List& list) {
    return LayoutDump::dump(list).toStdString();
}

}  // namespace

TEST(LayoutMerge, RemovesDuplicatesAndUninstalledAppsAndWhatTheyLeaveEmpty) {
    const Item::List layout{
        page("1", {app("a"), folder("f", {page("fp1", {app("b")}), page("fp2", {app("gone")})}), app("gone2")}),
        page("2", {app("a"), folder("g", {page("gp", {app("gone")})})}),  // duplicate + folder emptied
        page("3", {placeholder()}),                                       // a placeholder keeps its page
        page("4", {app("gone")}),                                         // emptied page disappears
        unknown("odd-root"),                                              // non-page roots stay untouched
        page("5", {unknown("u"), app("b")}),                              // b already placed in folder f
    };
    // The folder g loses its only app, so it goes along with page 2's copy of a. Page 4 is emptied
    // and goes, while page 3 survives on its placeholder. The item b on page 5 is dropped because
    // folder f already placed it.
    EXPECT_EQ(dump(LayoutMerge::merge(layout, installed({"a", "b"}))),
              "Page 1 title=P 1\n"
              "  App a bundle=a\n"
              "  Folder f title=F f\n"
              "    FolderPage fp1 title=P fp1\n"
              "      App b bundle=b\n"
              "Page 3 title=P 3\n"
              "placeholder\n"
              "Page odd-root title=nil\n"
              "Page 5 title=P 5\n"
              "  Unknown u\n");
}

TEST(LayoutMerge, AppendsNewAppsSortedCaseInsensitivelyToTheLastPage) {
    const Item::List layout{page("1", {app("kept", 1)})};
    std::vector<DiscoveredApp> apps{found("g", "gamma"), found("b", "beta"), found("a", "Alpha"),
                                    found("kept", "New name")};
    // New apps follow the already placed kept in display-name order: Alpha, beta, gamma give a, b,
    // g.
    const Item::List merged = LayoutMerge::merge(layout, apps);
    EXPECT_EQ(dump(merged),
              "Page 1 title=P 1\n"
              "  App kept bundle=kept\n"
              "  App a bundle=a\n"
              "  App b bundle=b\n"
              "  App g bundle=g\n");
    // Apps already placed keep what was stored; new ones take the scan's values.
    EXPECT_EQ(merged[0].children()[0], app("kept", 1));
    EXPECT_EQ(merged[0].children()[1], Item::makeApp("a", QString("Alpha"), {"a", 99, "fresh"}));
}

TEST(LayoutMerge, PlacesNewAppsOnAFirstOrAdditionalPage) {
    struct Case {
        const char* name;
        Item::List layout;
        std::string expected;
    };
    // A new page is named page-N and titled Page N+1, where N is the root index it takes: 0 when
    // nothing is left, 2 after one page and a non-page root.
    const Case cases[] = {
        {"empty layout", {}, "Page page-0 title=Page 1\n  App n bundle=n\n  App x bundle=x\n"},
        {"layout emptied by pruning",
         {page("old", {app("gone")})},
         "Page page-0 title=Page 1\n  App n bundle=n\n  App x bundle=x\n"},
        {"last root is not a page",
         {page("1", {app("x")}), unknown("u")},
         "Page 1 title=P 1\n  App x bundle=x\nPage u title=nil\nPage page-2 title=Page 3\n  App n bundle=n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dump(LayoutMerge::merge(c.layout, installed({"x", "n"}))), c.expected) << c.name;
}

TEST(LayoutMerge, WalksPagesNestedInPagesSoTheirAppsAreNotAddedTwice) {
    // An imported layout without a root page marker nests pages in pages.
    const Item::List layout{page("r", {page("inner", {app("a"), app("gone")}), page("emptied", {app("gone")})})};
    // gone is removed, the nested page it empties goes, and a stays in its nested page rather than
    // being appended again.
    EXPECT_EQ(dump(LayoutMerge::merge(layout, installed({"a"}))),
              "Page r title=P r\n"
              "  Page inner title=P inner\n"
              "    App a bundle=a\n");
}

TEST(LayoutMerge, EachIdentifierIsAddedOnce) {
    std::vector<DiscoveredApp> apps{found("a", "One"), found("a", "Two")};
    const Item::List merged = LayoutMerge::merge({}, apps);
    // Two discovered apps with the id a give a single app on a single new page.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].children().size(), 1u);
    EXPECT_TRUE(LayoutMerge::containsApps(merged));
    // A placeholder and a folder holding only an empty page do not count as apps.
    EXPECT_FALSE(LayoutMerge::containsApps({page("1", {placeholder(), folder("f", {page("p", {})})})}));
}

TEST(LayoutMerge, AppsWhoseEntriesCannotBeReadKeepTheirPlaces) {
    // A folder of two applications whose entries are unreadable for a moment stays as it is;
    // an unreadable entry the layout does not know is not added, and a gone one still goes.
    const Item::List layout{page("1", {folder("f", {page("fp", {app("x"), app("y")})}), app("gone"), app("a")})};
    // x and y are unreadable but known, so they stay; new is unreadable and unknown, so it is not
    // added; gone is neither installed nor unreadable, so it is removed.
    EXPECT_EQ(dump(LayoutMerge::merge(layout, installed({"a"}), {"x", "y", "new"})),
              "Page 1 title=P 1\n"
              "  Folder f title=F f\n"
              "    FolderPage fp title=P fp\n"
              "      App x bundle=x\n"
              "      App y bundle=y\n"
              "  App a bundle=a\n");
}
