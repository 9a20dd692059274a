/*
 * Checks that a desktop entry's category list maps to an identifier through its first main
 * category, after skipping entries like "GTK", and that a list with no mapped category gives none.
 */
#include "platform/DesktopCategories.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(DesktopCategories, TheFirstMainCategoryGivesTheIdentifier) {
    const struct {
        QStringList categories;
        std::optional<QString> identifier;
    } cases[] = {
        {{"GTK", "Development", "IDE"}, QStringLiteral("developer-tools")},
        {{"AudioVideo", "Player"}, QStringLiteral("music")},
        {{"Network", "WebBrowser"}, QStringLiteral("network")},
        {{"Office"}, QStringLiteral("productivity")},
        {{"GTK", "Qt"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(categoryIdentifierForDesktopCategories(c.categories), c.identifier);
    }
}

}  // namespace
}  // namespace tb
