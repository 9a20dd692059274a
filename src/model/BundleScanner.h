#pragma once

#include "platform/ApplicationSource.h"

#include <QLocale>
#include <QStringList>

namespace tb {

// Finds application bundles ("*.app" folders with an Info.plist) under a list of folders,
// recursively, skipping hidden entries and never descending into a bundle. The newest copy of
// an identifier wins; on equal dates the first found. Tilebloom itself and the retired system
// launcher are left out.
class BundleScanner final : public ApplicationSource {
public:
    // `preferredLanguages` choose the localized names (Resources/<language>.lproj/InfoPlist.strings).
    explicit BundleScanner(QStringList folders = defaultFolders(),
                           QStringList preferredLanguages = QLocale().uiLanguages());

    // "/Applications", "~/Applications", "/System/Applications".
    [[nodiscard]] static QStringList defaultFolders();

    [[nodiscard]] std::vector<DiscoveredApp> scanApplications() const override;

    // Reads one bundle; nothing when it is not an application bundle with an identifier.
    [[nodiscard]] static std::optional<DiscoveredApp> readBundle(const QString& path,
                                                                 const QStringList& preferredLanguages);

private:
    QStringList folders_;
    QStringList languages_;
};

}  // namespace tb
