/*
 * Checks how the Linux desktop picture is found and loaded. configuredDesktopPicturePath picks a
 * file from the desktop's settings. desktopPictureForScreen returns a decoded picture with an
 * identity string, and desktopPictureReferenceForScreen names the same picture for a later
 * readDesktopPicture call. The file tests give each case a fresh TemporaryHome, set
 * XDG_CURRENT_DESKTOP through CurrentDesktop, then write configuration files or GSettings keys.
 * The root tests run a private X server and store pixmaps in the root window's _XROOTPMAP_ID or
 * ESETROOT_PMAP_ID property. They check cropping, colours, identity changes and the fallback to
 * the configured file.
 */
#include "GioSandbox.h"
#include "TemporaryHome.h"
#include "XvfbTest.h"
#include "platform/linux/DesktopPicture.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gio/gio.h>

#include <sys/stat.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tb {
namespace {

using test::TemporaryHome;

// Syncs so the write reaches the backend before the code under test reads the key through its own
// GSettings object.
void setGSetting(const char* schema, const char* key, const QString& value) {
    GSettings* settings = g_settings_new(schema);
    g_settings_set_string(settings, key, value.toUtf8().constData());
    g_settings_sync();
    g_object_unref(settings);
}
// Returns the key to its schema default. The sandbox's memory backend keeps the change inside the
// test process.
void resetGSetting(const char* schema, const char* key) {
    GSettings* settings = g_settings_new(schema);
    g_settings_reset(settings, key);
    g_object_unref(settings);
}

// Sets XDG_CURRENT_DESKTOP for the object's lifetime and puts the saved value back on destruction.
// This lets each case choose which desktop's configuration the code should consult first.
class CurrentDesktop {
public:
    explicit CurrentDesktop(const QByteArray& name) : saved_(qgetenv("XDG_CURRENT_DESKTOP")) {
        qputenv("XDG_CURRENT_DESKTOP", name);
    }
    ~CurrentDesktop() { qputenv("XDG_CURRENT_DESKTOP", saved_); }

private:
    QByteArray saved_;
};

// Writes a PNG filled with qRgb(10, 120, 200) under the temporary home, creating any parent
// folders. It returns the absolute path, ready to put into a configuration file.
QString writePicture(const TemporaryHome& home, const QString& relativePath, QSize size = QSize(8, 6)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    const QString path = home.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path, "PNG")) << qPrintable(path);
    return path;
}

// Builds a desktop settings channel with a last-image property for screen0/monitor0. The value is
// HTML-escaped, so quotes, ampersands and angle brackets in a path keep the XML well formed.
QByteArray xfconf(const QString& value) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<channel name=\"desktop\" version=\"1.0\">\n"
           "  <property name=\"backdrop\" type=\"empty\">\n    <property name=\"screen0\" type=\"empty\">\n"
           "      <property name=\"monitor0\" type=\"empty\">\n        <property name=\"image-style\" type=\"int\" "
           "value=\"5\"/>\n        <property name=\"last-image\" type=\"string\" value=\"" +
           value.toHtmlEscaped().toUtf8() + "\"/>\n      </property>\n    </property>\n  </property>\n</channel>\n";
}
// The Containments 1 group also carries an Image key, /not/this/one.png. Only the Image under the
// Wallpaper org.kde.image General group may be taken.
QByteArray appletsrc(const QString& value) {
    return "[ActionPlugins][0]\nRightButton;NoModifier=org.kde.contextmenu\n\n"
           "[Containments][1]\nImage=/not/this/one.png\nplugin=org.kde.plasma.folder\n\n"
           "[Containments][1][Wallpaper][org.kde.image][General]\nImage=" +
           value.toUtf8() + "\n";
}
const QString kXfconfFile = QStringLiteral("config/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml");
const QString kAppletsFile = QStringLiteral("config/plasma-org.kde.plasma.desktop-appletsrc");

TEST(DesktopPictureFilesTest, FindsThePictureEachDesktopIsConfiguredWith) {
    struct Case {
        const char* what;
        QByteArray desktop;
        std::function<void(const TemporaryHome&)> configure;
        QString expected;  // relative to the home folder; empty for none
    };
    const std::vector<Case> cases = {
        {"settings channel file", "XFCE",
         [](const TemporaryHome& home) {
             home.write(kXfconfFile, xfconf(writePicture(home, QStringLiteral("Pictures/lake.png"))));
         },
         QStringLiteral("Pictures/lake.png")},
        {"settings channel file with a file URI", "XFCE",
         [](const TemporaryHome& home) {
             const QString path = writePicture(home, QStringLiteral("Pictures/lake at dusk.png"));
             // FullyEncoded turns the spaces into %20, so the reader must decode the URI back into
             // the path.
             home.write(kXfconfFile, xfconf(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
         },
         QStringLiteral("Pictures/lake at dusk.png")},
        {"applet configuration", "KDE",
         [](const TemporaryHome& home) {
             const QString path = writePicture(home, QStringLiteral("Pictures/hill 100%.png"));
             // The % in the name is encoded as %25 and must be decoded exactly once to find the
             // file.
             home.write(kAppletsFile, appletsrc(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
         },
         QStringLiteral("Pictures/hill 100%.png")},
        {"the wallpaper setter's start file, a quote in the name", "",
         [](const TemporaryHome& home) {
             writePicture(home, QStringLiteral("it's here.png"));
             // The path sits in single quotes with the apostrophe written as '\'' so the reader
             // must undo shell quoting to reach "it's here.png" in the home folder.
             home.write(QStringLiteral(".fehbg"),
                        "#!/bin/sh\nfeh --no-fehbg --bg-fill '" + home.path().toUtf8() + "/it'\\''s here.png' \n");
         },
         QStringLiteral("it's here.png")},
        {"the running desktop's own setting first", "KDE",
         [](const TemporaryHome& home) {
             home.write(kXfconfFile, xfconf(writePicture(home, QStringLiteral("xfconf.png"))));
             // With KDE running, the applets file wins even though the XFCE channel file also
             // names an existing picture.
             home.write(kAppletsFile, appletsrc(writePicture(home, QStringLiteral("applets.png"))));
         },
         QStringLiteral("applets.png")},
        {"a configured picture that is gone", "XFCE",
         [](const TemporaryHome& home) {
             home.write(kXfconfFile, xfconf(home.path() + QStringLiteral("/gone.png")));
             // The channel names a missing file, so the search moves on to the wallpaper setter's
             // start file.
             home.write(QStringLiteral(".fehbg"),
                        "feh --bg-scale '" + writePicture(home, QStringLiteral("setter.png")).toUtf8() + "'\n");
         },
         QStringLiteral("setter.png")},
        {"a picture that is a folder or a FIFO", "XFCE",
         [](const TemporaryHome& home) {
             // Neither the folder nor the FIFO is a regular file, so neither is returned despite
             // the picture-like names.
             QDir().mkpath(home.path() + QStringLiteral("/folder.png"));
             home.write(kXfconfFile, xfconf(home.path() + QStringLiteral("/folder.png")));
             mkfifo(QFile::encodeName(home.path() + QStringLiteral("/fifo.png")).constData(), 0600);
             home.write(kAppletsFile, appletsrc(home.path() + QStringLiteral("/fifo.png")));
         },
         QString()},
        {"garbage and remote pictures", "XFCE",
         [](const TemporaryHome& home) {
             // An unterminated XML element, an https URL and an unclosed quote must each give
             // nothing rather than a partial path.
             home.write(kXfconfFile, "<channel><property name=\"last-image\" value=\"/x.png\"");
             home.write(kAppletsFile, appletsrc(QStringLiteral("https://example.org/picture.png")));
             home.write(QStringLiteral(".fehbg"), "feh --bg-fill 'unterminated\n");
         },
         QString()},
        {"nothing configured", "", [](const TemporaryHome&) {}, QString()},
    };
    // Each case gets a fresh home, so files from one case never reach the next. The desktop is set
    // before configure writes anything.
    for (const Case& c : cases) {
        TemporaryHome home;
        CurrentDesktop desktop(c.desktop);
        c.configure(home);
        const auto path = configuredDesktopPicturePath();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(path, std::nullopt) << c.what << ": " << qPrintable(path.value_or(QString()));
        } else {
            EXPECT_EQ(path, home.path() + QLatin1Char('/') + c.expected) << c.what;
        }
    }
}

TEST(DesktopPictureFilesTest, ReadsGSettingsOnlyFromInstalledSchemasAndFollowsTheColourScheme) {
    // Creating GSettings for an uninstalled schema aborts the process, so the test cannot run
    // without the compiled schemas.
    if (!test::gio_sandbox::schemasAvailable()) {
        GTEST_SKIP() << "glib-compile-schemas is not available";
    }
    TemporaryHome home;
    const QString light = writePicture(home, QStringLiteral("light.png"));
    const QString dark = writePicture(home, QStringLiteral("dark.png"));
    const QString channelPicture = writePicture(home, QStringLiteral("xfconf.png"));
    home.write(kXfconfFile, xfconf(channelPicture));
    setGSetting("org.gnome.desktop.background", "picture-uri", QUrl::fromLocalFile(light).toString());
    setGSetting("org.gnome.desktop.background", "picture-uri-dark", QUrl::fromLocalFile(dark).toString());
    {
        // A colon-separated list of desktops. The GNOME keys win over the existing channel file,
        // so having GNOME as one entry is enough.
        CurrentDesktop desktop("ubuntu:GNOME");
        EXPECT_EQ(configuredDesktopPicturePath(), light);
        // With prefer-dark, picture-uri-dark is used instead of picture-uri.
        setGSetting("org.gnome.desktop.interface", "color-scheme", QStringLiteral("prefer-dark"));
        EXPECT_EQ(configuredDesktopPicturePath(), dark);
        // Reset here so the later blocks see the default colour scheme.
        resetGSetting("org.gnome.desktop.interface", "color-scheme");
    }
    {
        // Another desktop's setting counts after the running desktop's own.
        CurrentDesktop desktop("XFCE");
        EXPECT_EQ(configuredDesktopPicturePath(), channelPicture);
        // With the channel file gone, the GNOME key is the only setting left.
        QFile::remove(home.path() + QLatin1Char('/') + kXfconfFile);
        EXPECT_EQ(configuredDesktopPicturePath(), light);
    }
    {
        // Only its default, which names a file that is not there, and no installed schema for
        // the other desktop: nothing from them.
        resetGSetting("org.gnome.desktop.background", "picture-uri");
        resetGSetting("org.gnome.desktop.background", "picture-uri-dark");
        CurrentDesktop desktop("X-Cinnamon");
        EXPECT_EQ(configuredDesktopPicturePath(), std::nullopt);
    }
}

TEST(DesktopPictureFilesTest, LoadsTheConfiguredPictureWithinLimits) {
    TemporaryHome home;
    CurrentDesktop desktop("XFCE");
    const QString path = writePicture(home, QStringLiteral("large.png"), QSize(400, 300));
    home.write(kXfconfFile, xfconf(path));

    // Far larger than the screen: decoded at twice the screen's size, the aspect kept.
    const auto picture = desktopPictureForScreen(nullptr, QRect(0, 0, 100, 100));
    ASSERT_TRUE(picture.has_value());
    // 400 × 300 must fit a 200 × 200 bound. The height limits it to 200, and the width becomes 400
    // × 200 / 300 = 266.67, taken as 266.
    EXPECT_EQ(picture->image.size(), QSize(266, 200));
    EXPECT_EQ(picture->image.pixel(10, 10), qRgb(10, 120, 200));
    // The identity is file:, the path and a colon. The rest is not fixed, but loading the same
    // file again must give the same string.
    EXPECT_TRUE(picture->identity.startsWith(QStringLiteral("file:") + path + QLatin1Char(':')))
        << qPrintable(picture->identity);
    EXPECT_EQ(desktopPictureForScreen(nullptr, QRect(0, 0, 100, 100))->identity, picture->identity);
    // Twice a 1000-pixel screen is 2000, above the picture's own size, so the picture keeps 400 ×
    // 300 and is not enlarged.
    EXPECT_EQ(desktopPictureForScreen(nullptr, QRect(0, 0, 1000, 1000))->image.size(), QSize(400, 300));

    // The reference names the same picture without decoding it, and reads it on request.
    const auto reference = desktopPictureReferenceForScreen(nullptr, QRect(0, 0, 100, 100));
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->identity, picture->identity);
    // A file reference reads on any thread, unlike the root-pixmap reference in the root test
    // below.
    EXPECT_TRUE(reference->readsOnAnyThread());
    EXPECT_EQ(readDesktopPicture(nullptr, *reference, QRect(0, 0, 100, 100)).size(), QSize(266, 200));

    // A header that claims a gigantic picture is refused before decoding; so is a broken file.
    const QString huge = home.write(QStringLiteral("huge.ppm"), "P6\n20000 20000\n255\n" + QByteArray(64, '\0'));
    home.write(kXfconfFile, xfconf(huge));
    EXPECT_EQ(desktopPictureForScreen(nullptr, QRect(0, 0, 100, 100)), std::nullopt);
    // A PNG signature followed by junk: decoding fails, and the result is nullopt rather than an
    // empty image.
    const QString broken = home.write(QStringLiteral("broken.png"), "\x89PNG\r\n\x1a\nnot really");
    home.write(kXfconfFile, xfconf(broken));
    EXPECT_EQ(desktopPictureForScreen(nullptr, QRect(0, 0, 100, 100)), std::nullopt);
}

// The root window's pixmap, as desktops and wallpaper setters leave it, on a private X server
// (1600 × 900, 24 bits).
class DesktopPictureRootTest : public test::XvfbTest {
protected:
    // When the private server is not ready, display and root keep their initial null values.
    void SetUp() override {
        XvfbTest::SetUp();
        if (!isReady()) {
            return;
        }
        display = connection->display();
        root = connection->rootWindow();
    }
    // Deletes both root properties so a pixmap set by a test is not left on the root window.
    void TearDown() override {
        if (connection) {
            XDeleteProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False));
            XDeleteProperty(display, root, XInternAtom(display, "ESETROOT_PMAP_ID", False));
            connection->sync();
        }
    }

    // A pixmap with its left part in one colour and the rest in another.
    unsigned long makePixmap(unsigned int width, unsigned int height, unsigned long left, unsigned long right,
                             int split, unsigned int depth = 24) {
        // Fills the whole pixmap with right, then columns 0 to split − 1 with left. A split of 0
        // leaves a single colour throughout.
        const Pixmap pixmap = XCreatePixmap(display, root, width, height, depth);
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XSetForeground(display, gc, right);
        XFillRectangle(display, pixmap, gc, 0, 0, width, height);
        XSetForeground(display, gc, left);
        XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned int>(split), height);
        XFreeGC(display, gc);
        return pixmap;
    }
    // Stores a single pixmap ID as a format-32 PIXMAP property. Xlib takes format-32 data as an
    // array of long, hence the unsigned long's address. The sync makes the server apply the change
    // before the property is read.
    void setRootPixmap(const char* property, unsigned long pixmap) {
        XChangeProperty(display, root, XInternAtom(display, property, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
        connection->sync();
    }

    Display* display = nullptr;
    unsigned long root = 0;
};

TEST_F(DesktopPictureRootTest, CropsTheRootPixmapToTheScreenAndReadsItsColours) {
    // Red covers columns 0 to 799 and 0x1ec850 starts at 800. The screen at x 700 therefore
    // straddles the split at its own x 100.
    const unsigned long pixmap = makePixmap(1600, 900, 0xff0000, 0x1ec850, 800);
    setRootPixmap("_XROOTPMAP_ID", pixmap);

    const auto picture = desktopPictureForScreen(connection.get(), QRect(700, 100, 200, 50));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->image.size(), QSize(200, 50));
    // x 99 is absolute column 799, the last red one; x 100 is column 800, the first green one.
    EXPECT_EQ(picture->image.pixel(99, 0), qRgb(255, 0, 0));
    EXPECT_EQ(picture->image.pixel(100, 49), qRgb(0x1e, 0xc8, 0x50));
    EXPECT_TRUE(picture->identity.startsWith(QStringLiteral("root:")));

    // A screen reaching past the pixmap gets the part that is there.
    const auto clipped = desktopPictureForScreen(connection.get(), QRect(1500, 800, 300, 300));
    ASSERT_TRUE(clipped.has_value());
    EXPECT_EQ(clipped->image.size(), QSize(100, 100));

    // The same picture keeps its identity, whether read whole or only referred to; another
    // picture gets another, even one drawn into the same pixmap (a band across the screen).
    EXPECT_EQ(desktopPictureForScreen(connection.get(), QRect(700, 100, 200, 50))->identity, picture->identity);
    const auto reference = desktopPictureReferenceForScreen(connection.get(), QRect(700, 100, 200, 50));
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->identity, picture->identity);
    EXPECT_FALSE(reference->readsOnAnyThread());
    EXPECT_EQ(readDesktopPicture(connection.get(), *reference, QRect(700, 100, 200, 50)), picture->image);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, 0x102030);
    // A 10-row band at y 120 crosses the screen's rows 100 to 149. The pixmap ID is unchanged but
    // its content differs, so the identity must change.
    XFillRectangle(display, pixmap, gc, 0, 120, 1600, 10);
    XFreeGC(display, gc);
    connection->sync();
    EXPECT_NE(desktopPictureReferenceForScreen(connection.get(), QRect(700, 100, 200, 50))->identity,
              picture->identity);
    // This pixmap differs from the first by one in the blue channel of its right part.
    const unsigned long other = makePixmap(1600, 900, 0xff0000, 0x1ec851, 800);
    setRootPixmap("_XROOTPMAP_ID", other);
    EXPECT_NE(desktopPictureForScreen(connection.get(), QRect(700, 100, 200, 50))->identity, picture->identity);
}

TEST_F(DesktopPictureRootTest, FallsBackWhenTheRootPixmapIsMissingFreedOrUnusable) {
    TemporaryHome home;
    CurrentDesktop desktop("XFCE");
    home.write(kXfconfFile, xfconf(writePicture(home, QStringLiteral("fallback.png"))));
    const QRect screen(0, 0, 100, 100);

    // The older property alone still counts.
    setRootPixmap("ESETROOT_PMAP_ID", makePixmap(200, 200, 0x0000ff, 0x0000ff, 0));
    auto picture = desktopPictureForScreen(connection.get(), screen);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->image.pixel(0, 0), qRgb(0, 0, 255));
    // Removed so the cases below depend on _XROOTPMAP_ID alone.
    XDeleteProperty(display, root, XInternAtom(display, "ESETROOT_PMAP_ID", False));

    struct Case {
        const char* what;
        std::function<unsigned long()> pixmap;
        QRect screen;
    };
    // Each case leaves a pixmap that cannot give a picture for the screen: a freed ID, a one-bit
    // depth, no overlap with the screen, or ID 0. Each must fall back to the XFCE channel file,
    // whose identity starts with file:.
    const Case cases[] = {
        {"freed by its owner",
         [&] {
             const unsigned long freed = makePixmap(200, 200, 0, 0, 0);
             XFreePixmap(display, freed);
             return freed;
         },
         screen},
        {"a one-bit pixmap", [&] { return makePixmap(200, 200, 1, 0, 100, 1); }, screen},
        {"entirely beside the screen", [&] { return makePixmap(50, 50, 0, 0, 0); }, QRect(100, 100, 50, 50)},
        {"no pixmap", [] { return 0UL; }, screen},
    };
    for (const Case& c : cases) {
        setRootPixmap("_XROOTPMAP_ID", c.pixmap());
        picture = desktopPictureForScreen(connection.get(), c.screen);
        ASSERT_TRUE(picture.has_value()) << c.what;
        EXPECT_TRUE(picture->identity.startsWith(QStringLiteral("file:"))) << c.what;
    }
}

}  // namespace
}  // namespace tb
