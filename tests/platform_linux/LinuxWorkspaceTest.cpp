#include "XvfbTest.h"
#include "platform/Bookmark.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/X11Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tb {
namespace {

// A folder of desktop entries written by the test, and a workspace reading it.
class EntriesFolder {
public:
    QString applications() const { return folder_.path() + QStringLiteral("/applications"); }
    QString path() const { return folder_.path(); }

    QString writeEntry(const QString& id, const QByteArray& body) const {
        QDir().mkpath(applications());
        const QString path = applications() + QLatin1Char('/') + id + QStringLiteral(".desktop");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Test\n" + body);
        return path;
    }

    LinuxWorkspace workspace(X11Connection* connection = nullptr) const {
        DesktopEntrySource::Options options;
        options.applicationFolders = {applications()};
        return LinuxWorkspace(connection, options);
    }

private:
    QTemporaryDir folder_;
};

class LinuxWorkspaceEntriesTest : public ::testing::Test {
protected:
    EntriesFolder entries;
    QString writeEntry(const QString& id, const QByteArray& body) { return entries.writeEntry(id, body); }
    QString applications() const { return entries.applications(); }
    LinuxWorkspace workspace() const { return entries.workspace(); }
};

TEST_F(LinuxWorkspaceEntriesTest, OpensAnEntryWithItsArgumentsAndNoShell) {
    // A shell would split this name at the semicolon and the space; an argument vector keeps it.
    const QString marker = entries.path() + QStringLiteral("/started; touch injected");
    const QString location =
        writeEntry(QStringLiteral("marker"), "Exec=/usr/bin/touch \"" + marker.toUtf8() + "\" %U\n");
    std::optional<std::optional<Error>> outcome;
    workspace().openApplication(location, [&](std::optional<Error> error) { outcome = error; });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->has_value()) << qPrintable((*outcome)->message);
    EXPECT_TRUE(test::waitUntil([] { QCoreApplication::processEvents(); }, [&] { return QFileInfo::exists(marker); }));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("injected"))));
}

TEST_F(LinuxWorkspaceEntriesTest, ReportsWhyAnEntryCannotBeOpened) {
    struct Case {
        QString location;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {writeEntry(QStringLiteral("broken"), "Exec=app \"unterminated\n"), "unterminated quote"},
        {writeEntry(QStringLiteral("noexec"), "Icon=x\n"), "names no program"},
        {writeEntry(QStringLiteral("missing"), "Exec=/nonexistent/program\n"), "could not start /nonexistent/program"},
        {entries.path() + QStringLiteral("/Some.app"), "not a desktop entry"},
        {applications() + QStringLiteral("/gone.desktop"), "cannot read"},
    };
    for (const Case& c : cases) {
        std::optional<Error> failure;
        workspace().openApplication(c.location, [&](std::optional<Error> error) { failure = error; });
        ASSERT_TRUE(failure.has_value()) << qPrintable(c.location);
        EXPECT_TRUE(failure->message.contains(QString::fromUtf8(c.reason))) << qPrintable(failure->message);
    }
}

TEST_F(LinuxWorkspaceEntriesTest, LocatesEntriesByIdAndReadsTheirCategory) {
    const QString editor = writeEntry(QStringLiteral("org.example.Editor"), "Exec=editor\nCategories=Development;IDE;\n");
    const QString chat = writeEntry(QStringLiteral("chat"), "Exec=chat\nCategories=Network;InstantMessaging;\n");
    LinuxWorkspace linux = workspace();
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("org.example.Editor")), editor);
    EXPECT_EQ(linux.applicationCategory(editor), QStringLiteral("developer-tools"));
    EXPECT_EQ(linux.applicationCategory(chat), QStringLiteral("network"));
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("later")), std::nullopt);
    // Installed after the first lookup: found by looking again.
    const QString later = writeEntry(QStringLiteral("later"), "Exec=later\n");
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("later")), later);
}

TEST_F(LinuxWorkspaceEntriesTest, BookmarksResolveOnlyToEntriesInTheApplicationFolders) {
    // A layout is outside input once imported: its bookmarks must not start programs elsewhere.
    const QString installed = writeEntry(QStringLiteral("installed"), "Exec=installed\n");
    QDir().mkpath(applications() + QStringLiteral("/vendor"));
    QFile::copy(installed, applications() + QStringLiteral("/vendor/nested.desktop"));
    QFile::copy(installed, entries.path() + QStringLiteral("/elsewhere.desktop"));
    QFile::copy(installed, applications() + QStringLiteral("/script.sh"));
    QDir().mkpath(entries.path() + QStringLiteral("/applications-other"));
    QFile::copy(installed, entries.path() + QStringLiteral("/applications-other/sibling.desktop"));
    struct Case {
        QString path;
        bool resolves;
    };
    const Case cases[] = {
        {installed, true},
        {applications() + QStringLiteral("/vendor/nested.desktop"), true},
        {entries.path() + QStringLiteral("/elsewhere.desktop"), false},
        {applications() + QStringLiteral("/../elsewhere.desktop"), false},
        {entries.path() + QStringLiteral("/applications-other/sibling.desktop"), false},
        {applications() + QStringLiteral("/script.sh"), false},
        {applications() + QStringLiteral("/gone.desktop"), false},
    };
    LinuxWorkspace linux = workspace();
    for (const Case& c : cases) {
        // Bookmark::make would tidy ".." away; a stored bookmark may hold anything.
        const QByteArray bookmark = "tilebloom-bookmark-1:" + c.path.toUtf8();
        EXPECT_EQ(linux.resolveBookmark(bookmark).has_value(), c.resolves) << qPrintable(c.path);
    }
    EXPECT_EQ(linux.resolveBookmark(Bookmark::make(installed)), installed);
}

class LinuxWorkspaceWindowsTest : public test::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (!isReady()) {
            return;
        }
        display = connection->display();
        root = connection->rootWindow();
    }

    // A client window as a window manager would list it.
    unsigned long makeClient(const char* instance, const char* windowClass, unsigned long pid) {
        const unsigned long window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
        XSetClassHint(display, window, &hint);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        return window;
    }
    void setRootWindows(const char* name, std::vector<unsigned long> windows) {
        XChangeProperty(display, root, XInternAtom(display, name, False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(windows.data()), static_cast<int>(windows.size()));
        connection->sync();
    }

    EntriesFolder entries;
    Display* display = nullptr;
    unsigned long root = 0;
};

TEST_F(LinuxWorkspaceWindowsTest, ReadsRunningApplicationsAndActivationsFromTheWindowManager) {
    entries.writeEntry(QStringLiteral("org.example.Editor"), "Exec=editor\n");
    entries.writeEntry(QStringLiteral("gimp"), "Exec=gimp\n");
    LinuxWorkspace linux = entries.workspace(connection.get());

    const unsigned long editor = makeClient("editor", "Editor", 4242);
    const unsigned long gimp = makeClient("gimp", "Gimp", 4343);
    const unsigned long gimpTool = makeClient("gimp", "Gimp", 4343);
    setRootWindows("_NET_CLIENT_LIST", {editor, gimp, gimpTool});
    setRootWindows("_NET_ACTIVE_WINDOW", {gimpTool});

    const std::vector<RunningApplication> expected = {{QStringLiteral("org.example.Editor"), 4242, false, false},
                                                      {QStringLiteral("gimp"), 4343, false, true}};
    EXPECT_EQ(linux.runningApplications(), expected);

    std::vector<RunningApplication> activations;
    auto subscription = linux.observeActivations([&](const RunningApplication& app) { activations.push_back(app); });
    setRootWindows("_NET_ACTIVE_WINDOW", {editor});
    ASSERT_TRUE(test::waitUntil([&] { connection->waitAndProcess(50); }, [&] { return !activations.empty(); }));
    EXPECT_EQ(activations.front().bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_TRUE(activations.front().isActive);

    // Activating asks the window manager (a client message to the root window).
    auto watcher = X11Connection::open(server->display());
    XSelectInput(watcher->display(), watcher->rootWindow(), SubstructureNotifyMask);
    watcher->sync();
    unsigned long requested = 0;
    auto requests = watcher->addListener([&](XEvent& event) {
        if (event.type == ClientMessage) {
            requested = event.xclient.window;
        }
    });
    linux.activate({QStringLiteral("gimp"), 4343, false, false});
    ASSERT_TRUE(test::waitUntil([&] { watcher->waitAndProcess(50); }, [&] { return requested != 0; }));
    EXPECT_EQ(requested, gimp);
}

}  // namespace
}  // namespace tb
