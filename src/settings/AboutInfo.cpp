#include "settings/AboutInfo.h"

#include "base/Text.h"

#ifndef TILEBLOOM_BUILD_NUMBER
// When the build leaves this undefined, the number arrives empty and make turns it into "1".
#define TILEBLOOM_BUILD_NUMBER ""
#endif
#ifndef TILEBLOOM_WEBSITE_URL
#define TILEBLOOM_WEBSITE_URL ""
#endif

namespace tb {

AboutInfo AboutInfo::fromBuild() {
    return make(QStringLiteral(TILEBLOOM_VERSION), QStringLiteral(TILEBLOOM_BUILD_NUMBER),
                QStringLiteral(TILEBLOOM_WEBSITE_URL));
}

AboutInfo AboutInfo::make(const QString& version, const QString& build, const QString& websiteUrl) {
    AboutInfo info;
    info.name = QStringLiteral("Tilebloom");
    // " 0.2.0 " becomes "0.2.0", while an empty or all-space version becomes "1.0.0".
    info.version = version.trimmed().isEmpty() ? QStringLiteral("1.0.0") : version.trimmed();
    info.build = build.trimmed().isEmpty() ? QStringLiteral("1") : build.trimmed();
    // Only a web address is offered to the browser, never a file or a command.
    const QString url = websiteUrl.trimmed();
    if (url.startsWith(QLatin1String("https://")) || url.startsWith(QLatin1String("http://"))) {
        info.websiteUrl = url;
    }
    return info;
}

QString AboutInfo::versionText() const {
    // Only the label goes through uiText; the version is appended as stored.
    return uiText("Version") + QLatin1Char(' ') + version;
}

QString AboutInfo::buildText() const {
    return uiText("Build") + QLatin1Char(' ') + build;
}

QString AboutInfo::acknowledgements() {
    return uiText(
        "Tilebloom is built with these open-source libraries:\n"
        "\n"
        "Qt 6 (Core, Gui, Widgets, D-Bus, Svg) — LGPLv3\n"
        "SQLite — public domain\n"
        "libplist — LGPLv2.1\n"
        "libevdev — MIT\n"
        "GLib and GIO — LGPLv2.1\n"
        "Xlib and the X extensions (Xi, XRandR, XDamage, XFixes) — MIT/X11\n"
        "\n"
        "Thank you to everyone who contributes to them.");
}

QString AboutInfo::notice() {
    return uiText("© 2026 The Tilebloom developers. All rights reserved.");
}

}  // namespace tb
