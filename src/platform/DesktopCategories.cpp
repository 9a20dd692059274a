#include "platform/DesktopCategories.h"

#include <array>
#include <utility>

namespace tb {
namespace {

// Freedesktop main categories that have an application category identifier of their own.
constexpr std::array<std::pair<const char*, const char*>, 9> kDesktopMainCategories{{
    {"Development", "developer-tools"},
    {"Game", "games"},
    {"Graphics", "graphics-design"},
    {"Office", "productivity"},
    {"Utility", "utilities"},
    {"Education", "education"},
    {"Audio", "music"},
    {"AudioVideo", "music"},
    {"Video", "video"},
}};

// The freedesktop main categories without an identifier of their own; they keep their name.
const QStringList kOtherMainCategories = {QStringLiteral("Network"), QStringLiteral("Science"),
                                          QStringLiteral("Settings"), QStringLiteral("System")};

}  // namespace

std::optional<QString> categoryIdentifierForDesktopCategories(const QStringList& categories) {
    for (const QString& category : categories) {
        for (const auto& [mainCategory, identifier] : kDesktopMainCategories) {
            if (category == QLatin1String(mainCategory)) {
                return QString::fromLatin1(identifier);
            }
        }
        if (kOtherMainCategories.contains(category)) {
            return category.toLower();
        }
    }
    return std::nullopt;
}

}  // namespace tb
