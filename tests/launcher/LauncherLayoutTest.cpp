#include "LauncherTestWorld.h"

#include "launcher/FlowLayoutGeometry.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

RudidiveItem::List folderLayout(int folderItems) {
    return {page(QStringLiteral("p0"),
                 {folder(QStringLiteral("f"), QStringLiteral("F"), apps(QStringLiteral("x"), folderItems)),
                  app(QStringLiteral("a"))})};
}

TEST(LauncherLayout, OnlyChangesOfMoreThanFivePercentRecutThePages) {
    LauncherTestWorld world({page(QStringLiteral("p0"), apps(QStringLiteral("a"), 3))});
    auto& vm = world.show();
    const auto before = world.view.flowLayout;
    // A 5 % smaller view only re-applies the flow layout: the store's new items stay unseen.
    world.store.roots = {page(QStringLiteral("p0"), apps(QStringLiteral("b"), 3))};
    vm.viewDidLayout({1368, 855});
    EXPECT_EQ(world.shownIds(), (QStringList{"a0", "a1", "a2"}));
    EXPECT_NE(world.view.flowLayout, before);
    // A larger change rebuilds the pages.
    vm.viewDidLayout({1000, 700});
    EXPECT_EQ(world.shownIds(), (QStringList{"b0", "b1", "b2"}));
    // The flow layout the view draws with is the one hit tests use.
    EXPECT_EQ(world.view.flowLayout, vm.flowLayout());
}

TEST(LauncherLayout, FolderGridFollowsTheFolderViewAndTheGridSetting) {
    LauncherTestWorld world(folderLayout(40));
    world.show();
    auto& vm = *world.vm;
    // Before any size is known the folder is cut with the configured 7 × 5 grid.
    LauncherTestWorld early(folderLayout(40));
    LauncherViewController& unsized = early.build().launcher();
    unsized.openFolder(early.store.roots[0].children()[0]);
    ASSERT_EQ(unsized.pages().size(), 2u);
    EXPECT_EQ(unsized.pages()[0].size(), 35u);

    // Sized: the 1152 × 704 folder view holds 9 × 4.
    vm.activateItem(0, true);
    ASSERT_EQ(vm.pages().size(), 2u);
    EXPECT_EQ(vm.pages()[0].size(), 36u);
    EXPECT_EQ(vm.itemsPerRow(), 9);
    // Up and down move by the folder's rows, also with the grid focused.
    vm.selectItem(2);
    world.key(KeyEvent::Key::down);
    EXPECT_EQ(vm.selectedIndex(), 11);
    // A smaller window recuts the open folder for its new grid, keeping its items in order.
    vm.relayout({1000, 700});
    EXPECT_EQ(vm.pages()[0].size(), 30u);  // 800 × 504 with 58-point icons: 10 columns, 3 rows
    EXPECT_EQ(ids(vm.pages()[1]).first(), QStringLiteral("x30"));
    // A new grid setting gives smaller reference icons (32 here), so the folder grid grows to 17 × 5.
    world.settings->rows.set(9);
    world.settings->columns.set(9);
    EXPECT_EQ(vm.pages().size(), 1u);
    EXPECT_EQ(vm.itemsPerRow(), 17);
    EXPECT_EQ(FlowLayoutGeometry(vm.flowLayout(), vm.shownGridFrame().size.width).itemsPerRow(), 17);
}

TEST(LauncherLayout, HeldEscapeInTheGridActsOnce) {
    LauncherTestWorld world(folderLayout(3));
    auto& vm = world.show();
    vm.focusGrid();
    world.key(KeyEvent::Key::escape, KeyEvent::none, true);
    EXPECT_EQ(world.hides, 0);
    world.key(KeyEvent::Key::escape);
    EXPECT_EQ(world.hides, 1);
}

TEST(LauncherLayout, KeysAndModifiersDoNothingWhileHidden) {
    LauncherTestWorld world(folderLayout(3));
    auto& vm = world.show();
    vm.viewWillDisappear();
    world.type(QStringLiteral("x"));
    vm.modifierFlagsChanged(true);
    EXPECT_EQ(vm.searchText(), QString());
    EXPECT_FALSE(vm.isWiggleActive());
}

}  // namespace
}  // namespace tb::test
