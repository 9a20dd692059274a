/*
 * Maps application category identifiers to translated display names and picks a name for a new
 * folder. categoryDisplayName strips the category prefix and looks the rest up, ignoring case, in
 * a fixed table. suggestedFolderName walks the items in order, resolves each application's
 * location through the Workspace and returns the first category name it finds.
 */
#include "launcher/CategoryNames.h"

#include "platform/Workspace.h"

#include <QCoreApplication>

#include <array>

namespace tb::launcher {
namespace {

const QString kCategoryPrefix = QStringLiteral("public.app-category.");

struct CategoryName {
    const char* identifier;
    const char* name;
};

// QT_TRANSLATE_NOOP only marks these names for extraction. They are translated at lookup time in
// the same "App category" context.
constexpr std::array<CategoryName, 21> kCategoryNames{{
    {"business", QT_TRANSLATE_NOOP("App category", "Business")},
    {"developer-tools", QT_TRANSLATE_NOOP("App category", "Developer")},
    {"education", QT_TRANSLATE_NOOP("App category", "Education")},
    {"entertainment", QT_TRANSLATE_NOOP("App category", "Entertainment")},
    {"finance", QT_TRANSLATE_NOOP("App category", "Finance")},
    {"games", QT_TRANSLATE_NOOP("App category", "Games")},
    {"graphics-design", QT_TRANSLATE_NOOP("App category", "Graphics")},
    {"healthcare-fitness", QT_TRANSLATE_NOOP("App category", "Health & Fitness")},
    {"lifestyle", QT_TRANSLATE_NOOP("App category", "Lifestyle")},
    {"medical", QT_TRANSLATE_NOOP("App category", "Medical")},
    {"music", QT_TRANSLATE_NOOP("App category", "Music")},
    {"news", QT_TRANSLATE_NOOP("App category", "News")},
    {"photography", QT_TRANSLATE_NOOP("App category", "Photography")},
    {"productivity", QT_TRANSLATE_NOOP("App category", "Productivity")},
    {"reference", QT_TRANSLATE_NOOP("App category", "Reference")},
    {"social-networking", QT_TRANSLATE_NOOP("App category", "Social")},
    {"sports", QT_TRANSLATE_NOOP("App category", "Sports")},
    {"travel", QT_TRANSLATE_NOOP("App category", "Travel")},
    {"utilities", QT_TRANSLATE_NOOP("App category", "Utilities")},
    {"video", QT_TRANSLATE_NOOP("App category", "Video")},
    {"weather", QT_TRANSLATE_NOOP("App category", "Weather")},
}};

std::optional<QString> categoryNameAt(const QString& location, Workspace& workspace) {
    // An application with no category, or whose identifier is only the prefix, yields nothing, so
    // the caller goes on to its next source.
    if (const auto category = workspace.applicationCategory(location)) {
        return categoryDisplayName(*category);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> categoryDisplayName(const QString& identifier) {
    QString remainder = identifier;
    // QString::remove deletes every occurrence of the prefix, not only a leading one. An
    // identifier that is just the prefix becomes empty and yields nothing.
    remainder.remove(kCategoryPrefix);
    if (remainder.isEmpty()) {
        return std::nullopt;
    }
    // Matching ignores case, but an unknown identifier keeps its own spelling after the first
    // letter: "public.app-category.kids" becomes "Kids".
    const QString key = remainder.toLower();
    for (const auto& entry : kCategoryNames) {
        if (key == QLatin1String(entry.identifier)) {
            return QCoreApplication::translate("App category", entry.name);
        }
    }
    return remainder.left(1).toUpper() + remainder.mid(1);
}

QString suggestedFolderName(const RudidiveItem::List& items, Workspace& workspace) {
    // Non-application items are skipped. For each application the bookmark is tried before the
    // bundle identifier, and the first name found wins, so item order decides.
    for (const RudidiveItem& item : items) {
        if (!item.content().isApp()) {
            continue;
        }
        const auto& info = item.content().appInfo();
        if (const auto location = workspace.resolveBookmark(info.bookmark)) {
            if (const auto name = categoryNameAt(*location, workspace)) {
                return *name;
            }
        }
        if (const auto location = workspace.locationForBundleIdentifier(info.bundleID)) {
            if (const auto name = categoryNameAt(*location, workspace)) {
                return *name;
            }
        }
    }
    // This is also the result for an empty list, or for one where no application resolves to a
    // category.
    return QCoreApplication::translate("App category", "Utilities");
}

}  // namespace tb::launcher
