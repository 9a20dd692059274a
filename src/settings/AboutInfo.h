#pragma once

#include <QString>

#include <optional>

namespace tb {

// What the about pane shows, from the build: the version and build number, the home page when
// the build names one, and the acknowledgements of the libraries the program links.
struct AboutInfo {
    QString name;
    QString version;  // "0.1.0"; "1.0.0" when the build gives none
    QString build;    // "1" when the build gives none
    std::optional<QString> websiteUrl;

    [[nodiscard]] static AboutInfo fromBuild();
    // The same from given texts (the build's defines), for checks.
    [[nodiscard]] static AboutInfo make(const QString& version, const QString& build, const QString& websiteUrl);

    [[nodiscard]] QString versionText() const;  // "Version 0.1.0"
    [[nodiscard]] QString buildText() const;    // "Build 1"
    [[nodiscard]] static QString acknowledgements();
    [[nodiscard]] static QString notice();
};

}  // namespace tb
