/*
 * Checks that AboutInfo turns the version, build and home page handed in by the build into the
 * About panel's texts and link. It also checks that its acknowledgements name each shipped library
 * with its licence.
 */
#include "settings/AboutInfo.h"

#include <gtest/gtest.h>

using namespace tb;

namespace {

TEST(AboutInfoTest, VersionBuildAndHomePageComeFromTheBuild) {
    struct Case {
        const char* version;
        const char* build;
        const char* url;
        const char* versionText;
        const char* buildText;
        std::optional<QString> website;
    };
    // Empty inputs fall back to version 1.0.0 and build 1, and spaces around all three inputs are
    // trimmed, so a blank build also becomes 1. Only the http and https addresses become a
    // website; file and javascript addresses give none.
    const Case cases[] = {
        {"0.1.0", "42", "", "Version 0.1.0", "Build 42", std::nullopt},
        {"", "", "https://tilebloom.example/", "Version 1.0.0", "Build 1", QStringLiteral("https://tilebloom.example/")},
        {" 2.3 ", " ", "  http://tilebloom.example  ", "Version 2.3", "Build 1", QStringLiteral("http://tilebloom.example")},
        // Only web addresses reach the browser.
        {"1", "1", "file:///etc/passwd", "Version 1", "Build 1", std::nullopt},
        {"1", "1", "javascript:alert(1)", "Version 1", "Build 1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const AboutInfo info = AboutInfo::make(c.version, c.build, c.url);
        EXPECT_EQ(info.versionText(), QString::fromLatin1(c.versionText));
        EXPECT_EQ(info.buildText(), QString::fromLatin1(c.buildText));
        EXPECT_EQ(info.websiteUrl, c.website);
    }
    // fromBuild uses the values compiled in, so its version must equal the TILEBLOOM_VERSION
    // macro.
    EXPECT_EQ(AboutInfo::fromBuild().version, QStringLiteral(TILEBLOOM_VERSION));
    EXPECT_EQ(AboutInfo::fromBuild().name, QStringLiteral("Tilebloom"));
}

TEST(AboutInfoTest, AcknowledgementsNameTheLinkedLibrariesAndTheirLicences) {
    const QString text = AboutInfo::acknowledgements();
    for (const char* expected : {"Qt 6", "LGPLv3", "SQLite", "public domain", "libplist", "LGPLv2.1", "libevdev", "MIT",
                                 "GLib and GIO", "Xlib", "MIT/X11"}) {
        // Each name is looked for as a substring, so the order of this list does not matter.
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    // Test-only libraries are not shipped.
    EXPECT_FALSE(text.contains(QStringLiteral("GoogleTest")));
}

}  // namespace
