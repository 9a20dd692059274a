/*
 * Checks desktopIconThemeName, which takes the icon theme from a running XSETTINGS manager when
 * one owns the selection and publishes a usable string, and otherwise from settings files. The
 * file tests pass a null connection, write gtk 4, gtk 3 and kdeglobals files into a fresh
 * TemporaryHome, and check which value wins. The X tests run a private X server with a second
 * connection acting as the manager. That connection owns _XSETTINGS_S0 and publishes
 * _XSETTINGS_SETTINGS. A gtk 4 file naming from-file shows when the code has fallen back to the
 * files.
 */
#include "TemporaryHome.h"
#include "XvfbTest.h"
#include "platform/linux/DesktopSettings.h"
#include "support/XSettingsBuilder.h"

#include <sys/stat.h>

#include <X11/Xlib.h>

namespace tb {
namespace {

using test::TemporaryHome;

TEST(DesktopSettingsFilesTest, FallsBackThroughTheToolkitsAndTheDesktopsSettingsFiles) {
    struct Case {
        const char* what;
        QByteArray gtk4;
        QByteArray gtk3;
        QByteArray desktopGlobals;
        QString expected;
    };
    const QByteArray gtk3 = "[Settings]\ngtk-theme-name=Other\ngtk-icon-theme-name = Ferry Icons\n";
    const QByteArray globals = "[General]\nTheme=not-icons\n[Icons]\nTheme=quillpad-dark\n";
    // Files are read in the order gtk 4, gtk 3, kdeglobals. An empty value, a key in the wrong
    // group, a translated key such as Theme[de] and commented lines do not count. Values are
    // trimmed and lose surrounding double quotes, as the first two cases show.
    const std::vector<Case> cases = {
        {"gtk 4 first", "[Settings]\ngtk-icon-theme-name=\"Quillpad Icons\"\n", gtk3, globals,
         QStringLiteral("Quillpad Icons")},
        {"gtk 3 next", {}, gtk3, globals, QStringLiteral("Ferry Icons")},
        {"empty gtk 4 value", "[Settings]\ngtk-icon-theme-name=\n", gtk3, globals, QStringLiteral("Ferry Icons")},
        {"key in another group", "[Other]\ngtk-icon-theme-name=Wrong\n", {}, globals, QStringLiteral("quillpad-dark")},
        {"translated key only", {}, {}, "[Icons]\nTheme[de]=Falsch\n", QString()},
        {"comments",
         {},
         "# gtk-icon-theme-name=Wrong\n[Settings]\n; x\ngtk-icon-theme-name=Ferry\n",
         {},
         QStringLiteral("Ferry")},
        {"garbage", QByteArray("\0\xff[Settings\n=\n", 14), QByteArray(3000, '='), {}, QString()},
        {"nothing", {}, {}, {}, QString()},
    };
    for (const Case& c : cases) {
        TemporaryHome home;
        // A default-constructed QByteArray is null and means no file should be written. The
        // garbage case is a non-null 14-byte array with an embedded NUL, so it is written.
        if (!c.gtk4.isNull()) {
            home.write(QStringLiteral("config/gtk-4.0/settings.ini"), c.gtk4);
        }
        if (!c.gtk3.isNull()) {
            home.write(QStringLiteral("config/gtk-3.0/settings.ini"), c.gtk3);
        }
        if (!c.desktopGlobals.isNull()) {
            home.write(QStringLiteral("config/kdeglobals"), c.desktopGlobals);
        }
        EXPECT_EQ(desktopIconThemeName(nullptr), c.expected) << c.what;
    }
}

TEST(DesktopSettingsFilesTest, SkipsASettingsFileThatIsAFifo) {
    // Reading a FIFO nobody writes to would block the launcher's start.
    TemporaryHome home;
    QDir().mkpath(home.config() + QStringLiteral("/gtk-4.0"));
    ASSERT_EQ(mkfifo(QFile::encodeName(home.config() + QStringLiteral("/gtk-4.0/settings.ini")).constData(), 0600), 0);
    home.write(QStringLiteral("config/kdeglobals"), "[Icons]\nTheme=quillpad\n");
    EXPECT_EQ(desktopIconThemeName(nullptr), QStringLiteral("quillpad"));
}

// A settings manager on a private X server: a window that owns _XSETTINGS_S0 and carries the
// property.
class DesktopSettingsXTest : public test::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (!isReady()) {
            return;
        }
        // A second connection, separate from the one the code under test reads through, so the
        // selection owner is another client.
        manager = X11Connection::open(server->display());
        Display* display = manager->display();
        owner = XCreateSimpleWindow(display, manager->rootWindow(), 0, 0, 1, 1, 0, 0, 0);
        // Owning _XSETTINGS_S0 marks the settings manager for screen 0, and the settings property
        // goes on this owner window.
        XSetSelectionOwner(display, XInternAtom(display, "_XSETTINGS_S0", False), owner, CurrentTime);
        manager->sync();
        // from-file is the value every fallback below must produce.
        home.write(QStringLiteral("config/gtk-4.0/settings.ini"), "[Settings]\ngtk-icon-theme-name=from-file\n");
    }
    // Replaces _XSETTINGS_SETTINGS, typed as itself, as format-8 bytes, then syncs so the reader
    // sees the new data.
    void publish(const QByteArray& property) {
        Display* display = manager->display();
        const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
        XChangeProperty(display, owner, settings, settings, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(property.constData()),
                        static_cast<int>(property.size()));
        manager->sync();
    }

    TemporaryHome home;
    std::unique_ptr<X11Connection> manager;
    unsigned long owner = 0;
};

TEST_F(DesktopSettingsXTest, TakesTheIconThemeFromTheSettingsManager) {
    // Runs in both byte orders, with the icon theme after two other settings so the parser must
    // walk past them. The manager's value must win over the file's from-file.
    for (const bool bigEndian : {false, true}) {
        publish(test::XSettingsBuilder(bigEndian)
                    .integer("Net/DoubleClickTime", 400)
                    .string("Net/ThemeName", "Other")
                    .string("Net/IconThemeName", "Quillpad Icons")
                    .bytes());
        EXPECT_EQ(desktopIconThemeName(connection.get()), QStringLiteral("Quillpad Icons"));
    }
}

TEST_F(DesktopSettingsXTest, FallsBackToTheFilesWhenTheManagersDataIsDamagedOrSilent) {
    const QByteArray good = test::XSettingsBuilder().string("Net/IconThemeName", "Quillpad Icons").bytes();
    struct Case {
        const char* what;
        QByteArray property;
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() - 3)},
        {"garbage", QByteArray(64, '\xff')},
        {"more settings claimed than there are",
         test::XSettingsBuilder().string("Net/IconThemeName", "Quillpad").bytes(1000000)},
        {"no icon theme", test::XSettingsBuilder().string("Net/ThemeName", "Other").bytes()},
        {"icon theme of the wrong type", test::XSettingsBuilder().integer("Net/IconThemeName", 3).bytes()},
        {"empty icon theme", test::XSettingsBuilder().string("Net/IconThemeName", "").bytes()},
        {"empty property", QByteArray()},
    };
    // None of these properties yields a non-empty string for Net/IconThemeName, so the files must
    // be used.
    for (const Case& c : cases) {
        publish(c.property);
        EXPECT_EQ(desktopIconThemeName(connection.get()), QStringLiteral("from-file")) << c.what;
    }
    // The manager has gone: its window and the selection with it.
    XDestroyWindow(manager->display(), owner);
    manager->sync();
    EXPECT_EQ(desktopIconThemeName(connection.get()), QStringLiteral("from-file"));
}

}  // namespace
}  // namespace tb
