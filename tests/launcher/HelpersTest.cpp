/*
 * Table tests of stateless helpers: keyboard selection moves on a grid seven items wide, which
 * typed text starts a search, display names for category identifiers, and folder names suggested
 * from a RecordingWorkspace's categories. Each case pairs inputs with the expected result and is
 * checked in a loop that prints the input on failure.
 */
#include "LauncherTestWorld.h"

#include "launcher/CategoryNames.h"
#include "launcher/KeyboardNavigation.h"

#include <gtest/gtest.h>

namespace tb::test {
namespace {

using keyboard::Direction;
using keyboard::SelectionMove;
using Kind = SelectionMove::Kind;

TEST(KeyboardNavigation, MoveSelection) {
    // A default SelectionMove means the key does nothing; selected is nullopt when nothing is
    // selected, count is the number of shown items, and pages is the page count.
    const struct {
        Direction direction;
        std::optional<int> selected;
        int count;
        int pages;
        SelectionMove move;
    } cases[] = {
        {Direction::down, std::nullopt, 10, 1, {Kind::select, 0}},
        {Direction::right, 3, 10, 1, {Kind::select, 4}},
        {Direction::right, 9, 10, 1, {}},  // last item of the only page
        {Direction::right, 9, 10, 2, {Kind::nextPage, 0}},
        {Direction::left, 0, 10, 2, {Kind::previousPage, 0}},
        {Direction::left, 0, 10, 1, {}},
        {Direction::up, 3, 10, 1, {}},  // first row
        {Direction::up, 8, 10, 1, {Kind::select, 1}},
        {Direction::down, 5, 10, 1, {Kind::select, 9}},  // partly filled last row
        {Direction::down, 9, 10, 1, {}},
        {Direction::down, 1, 0, 1, {}},  // nothing shown
    };
    for (const auto& c : cases) {
        // The row width is fixed at 7: up from 8 lands on 1, and down from 5 would reach 12, past
        // the last of 10 items, so it stops on 9. Right from the last item turns the page only
        // when a second page exists.
        EXPECT_EQ(keyboard::moveSelection(c.direction, c.selected, c.count, 7, c.pages), c.move)
            << static_cast<int>(c.direction) << " from " << c.selected.value_or(-1);
    }
}

TEST(KeyboardNavigation, SearchInputCharacters) {
    const struct {
        QString text;
        bool accepted;
    } cases[] = {{QStringLiteral("s"), true},     {QStringLiteral(" "), true},      {QStringLiteral("é"), true},
                 {QStringLiteral("+"), true},     {QStringLiteral("\t"), false},    {QStringLiteral(""), false},
                 {QString(QChar(0xF700)), false}, {QStringLiteral("\u00a0"), false}};
    // A tab, the empty string, a no-break space and a QChar built from a single code point are all
    // rejected, while letters, a space, an accented letter and punctuation are accepted.
    for (const auto& c : cases) {
        EXPECT_EQ(keyboard::isSearchInput(c.text), c.accepted) << c.text.toStdString();
    }
}

TEST(CategoryNames, DisplayNames) {
    const struct {
        QString identifier;
        std::optional<QString> name;
    } cases[] = {
        {QStringLiteral("public.app-category.games"), QStringLiteral("Games")},
        {QStringLiteral("public.app-category.SOCIAL-networking"), QStringLiteral("Social")},
        {QStringLiteral("public.app-category.kids-games"), QStringLiteral("Kids-games")},
        {QStringLiteral("healthcare-fitness"), QStringLiteral("Health & Fitness")},
        {QStringLiteral("network"), QStringLiteral("Network")},
        {QStringLiteral("public.app-category."), std::nullopt},
        {QString(), std::nullopt},
    };
    // The public.app-category. prefix is dropped and case is ignored; a bare prefix or an empty
    // string gives no name, while some identifiers map to fixed display names.
    for (const auto& c : cases) {
        EXPECT_EQ(launcher::categoryDisplayName(c.identifier), c.name) << c.identifier.toStdString();
    }
}

TEST(CategoryNames, SuggestedFolderNameTriesTheTargetFirst) {
    RecordingWorkspace workspace;
    // Categories are registered under two application paths and under the bytes the bookmarked
    // player item carries.
    workspace.categories[QStringLiteral("/apps/game")] = QStringLiteral("public.app-category.games");
    workspace.categories[QStringLiteral("/apps/writer")] = QStringLiteral("public.app-category.productivity");
    workspace.categories[QStringLiteral("bookmarked")] = QStringLiteral("public.app-category.music");
    const auto bookmarked = RudidiveItem::makeApp(QStringLiteral("player"), QStringLiteral("Player"),
                                                  {QStringLiteral("player"), 0, QByteArray("bookmarked")});
    // The first item decides when it has a category, so writer wins over game; plain has none, so
    // game's category follows; with neither, the name falls back to Utilities.
    const struct {
        RudidiveItem::List items;
        QString name;
    } cases[] = {
        {{app(QStringLiteral("writer")), app(QStringLiteral("game"))}, QStringLiteral("Productivity")},
        {{app(QStringLiteral("plain")), app(QStringLiteral("game"))}, QStringLiteral("Games")},
        {{app(QStringLiteral("plain")), app(QStringLiteral("other"))}, QStringLiteral("Utilities")},
        {{bookmarked, app(QStringLiteral("game"))}, QStringLiteral("Music")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher::suggestedFolderName(c.items, workspace), c.name);
    }
}

}  // namespace
}  // namespace tb::test
