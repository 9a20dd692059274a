/*
 * Exercises LinuxWorkspace against desktop entries written into a temporary folder and, where X is
 * needed, against a private Xvfb server. EntriesFolder owns that folder, writes entries and
 * scripts into its applications subfolder and builds workspaces whose only application folder is
 * that subfolder. Every fixture builds on it. The entry tests cover launching without a shell,
 * reasons for refusing an entry, icons, categories, lookups by id with their rescan rule and
 * bookmark confinement. The window tests fake a window manager's root properties, and the launch
 * tests reassemble startup-notification client messages and read what a recorder script was
 * started with.
 */
#include "GioSandbox.h"
#include "XvfbTest.h"
#include "platform/Bookmark.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/X11Connection.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace tb {
namespace {

// A folder of desktop entries written by the test, and a workspace reading it.
class EntriesFolder {
public:
    // The only folder a workspace built here scans; it exists only once writeEntry or a test
    // creates it.
    QString applications() const { return folder_.path() + QStringLiteral("/applications"); }
    QString path() const { return folder_.path(); }

    // Writes id.desktop starting with the group header and Type=Application, adding Name=Test only
    // when the body has no Name line, so a test can set its own name. Writing the same id again
    // replaces the file. Returns the full path, which is the location the workspace calls take.
    QString writeEntry(const QString& id, const QByteArray& body) const {
        QDir().mkpath(applications());
        const QString path = applications() + QLatin1Char('/') + id + QStringLiteral(".desktop");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A Name key counts at the start of the body or of any later line: "Exec=a\nName=X"
        // counts, "Exec=Name" alone does not.
        const bool named = body.startsWith("Name=") || body.contains("\nName=");
        file.write("[Desktop Entry]\nType=Application\n" + QByteArray(named ? "" : "Name=Test\n") + body);
        return path;
    }

    // Owner-only read, write and execute; callers that need a non-executable file remove the bit
    // afterwards. A failed ASSERT here returns from this helper only, not from the calling test.
    static void writeScript(const QString& path, const QByteArray& body) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Each call builds a fresh workspace over the same folder, so tests that check what one
    // workspace remembers keep a single instance. A null connection suits tests that need no X
    // server.
    LinuxWorkspace workspace(X11Connection* connection = nullptr) const {
        DesktopEntrySource::Options options;
        options.applicationFolders = {applications()};
        return LinuxWorkspace(connection, options);
    }

private:
    // Deleted with its contents when the owner is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir folder_;
};

class LinuxWorkspaceEntriesTest : public ::testing::Test {
protected:
    EntriesFolder entries;
    QString writeEntry(const QString& id, const QByteArray& body) { return entries.writeEntry(id, body); }
    void writeScript(const QString& path, const QByteArray& body) { entries.writeScript(path, body); }
    QString applications() const { return entries.applications(); }
    LinuxWorkspace workspace() const { return entries.workspace(); }
};

TEST_F(LinuxWorkspaceEntriesTest, OpensAnEntryWithItsArgumentsAndNoShell) {
    // A shell would split this name at the semicolon and the space; an argument vector keeps it.
    const QString marker = entries.path() + QStringLiteral("/started; touch injected");
    // The quoted marker path must reach touch as one argument.
    const QString location =
        writeEntry(QStringLiteral("marker"), "Exec=/usr/bin/touch \"" + marker.toUtf8() + "\" %U\n");
    std::optional<std::optional<Error>> outcome;
    // The completion must have run by the time openApplication returns, since outcome is checked
    // at once. The outer optional is empty when the completion never ran, the inner one when it
    // ran without an error.
    workspace().openApplication(location, [&](std::optional<Error> error) { outcome = error; });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->has_value()) << qPrintable((*outcome)->message);
    // The program runs as a separate process, so the event loop is pumped until the marker
    // appears.
    EXPECT_TRUE(test::waitUntil([] { QCoreApplication::processEvents(); }, [&] { return QFileInfo::exists(marker); }));
    // If the name had been split at the semicolon, a second touch would have created this file in
    // the working folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("injected"))));
}

TEST_F(LinuxWorkspaceEntriesTest, ReportsWhyAnEntryCannotBeOpened) {
    const QString fifo = applications() + QStringLiteral("/fifo.desktop");
    QDir().mkpath(applications());
    // mkfifo returns 0 on success; 0600 gives the owner read and write.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString brokenInterpreter = entries.path() + QStringLiteral("/broken-interpreter");
    // Found and executable, yet exec fails because its interpreter line names no program.
    writeScript(brokenInterpreter, "#!/nonexistent/interpreter\n");
    // The exec fallback would hand these to /bin/sh.
    const QString marker = entries.path() + QStringLiteral("/ran");
    const QString noHeader = entries.path() + QStringLiteral("/no-header");
    writeScript(noHeader, "touch " + marker.toUtf8() + "\n");
    const QString notExecutable = entries.path() + QStringLiteral("/data");
    writeScript(notExecutable, "#!/bin/sh\ntouch " + marker.toUtf8() + "\n");
    // Dropping the execute bit leaves a valid script that must be refused for its mode alone.
    QFile::setPermissions(notExecutable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Each case pairs a location with text its error message must contain.
    struct Case {
        QString location;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {writeEntry(QStringLiteral("broken"), "Exec=app \"unterminated\n"), "unterminated quote"},
        {writeEntry(QStringLiteral("noexec"), "Icon=x\n"), "Exec"},
        {writeEntry(QStringLiteral("missing"), "Exec=/nonexistent/program\n"), "/nonexistent/program is not installed"},
        {writeEntry(QStringLiteral("tryexec"), "Exec=true\nTryExec=/nonexistent/tool\n"),
         "TryExec program /nonexistent/tool is not installed"},
        // Found, but the system cannot run them as they are.
        {writeEntry(QStringLiteral("unrunnable"), "Exec=" + brokenInterpreter.toUtf8() + "\n"),
         "/nonexistent/interpreter, is not installed"},
        {writeEntry(QStringLiteral("noheader"), "Exec=" + noHeader.toUtf8() + "\n"), "neither a binary nor a script"},
        {writeEntry(QStringLiteral("data"), "Exec=" + notExecutable.toUtf8() + "\n"), "not an executable file"},
        {writeEntry(QStringLiteral("badpath"), "Exec=/bin/true\nPath=/nonexistent/folder\n"), "/nonexistent/folder"},
        {writeEntry(QStringLiteral("link"), "Type=Link\nURL=https://example.org\n"), "not an application"},
        {entries.path() + QStringLiteral("/Some.app"), "not a desktop entry"},
        {applications() + QStringLiteral("/gone.desktop"), "cannot read"},
        // A FIFO would block the launcher until something writes to it.
        {fifo, "not a regular file"},
    };
    // A new workspace for each case; the error must come back before openApplication returns,
    // contain the reason and fit on one line.
    for (const Case& c : cases) {
        std::optional<Error> failure;
        workspace().openApplication(c.location, [&](std::optional<Error> error) { failure = error; });
        ASSERT_TRUE(failure.has_value()) << qPrintable(c.location);
        EXPECT_TRUE(failure->message.contains(QString::fromUtf8(c.reason))) << qPrintable(failure->message);
        EXPECT_FALSE(failure->message.contains(QLatin1Char('\n'))) << qPrintable(failure->message);
    }
    // Checked once after every case: neither script that would touch the marker may have run.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(LinuxWorkspaceEntriesTest, ReadsTheIconEntriesNameAndFollowsChanges) {
    struct Case {
        QByteArray body;
        std::optional<QString> icon;
    };
    // Only the unlocalised Icon key counts, a path is returned as written, and an absent or empty
    // Icon gives nullopt.
    const std::vector<Case> cases = {
        {"Exec=a\nIcon=accessories-text-editor\n", QStringLiteral("accessories-text-editor")},
        {"Exec=a\nIcon=/opt/quillpad/quillpad.png\n", QStringLiteral("/opt/quillpad/quillpad.png")},
        {"Exec=a\nIcon=quillpad\nIcon[de]=andere\n", QStringLiteral("quillpad")},
        {"Exec=a\n", std::nullopt},
        {"Exec=a\nIcon=\n", std::nullopt},
    };
    // One workspace for every lookup, so anything it kept from an earlier read must not hide the
    // rewrite below.
    LinuxWorkspace linux = workspace();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString location = writeEntry(QStringLiteral("icon%1").arg(i), cases[i].body);
        EXPECT_EQ(linux.applicationIcon(location), cases[i].icon) << cases[i].body.constData();
    }
    // A missing file gives nullopt, not an error.
    EXPECT_EQ(linux.applicationIcon(applications() + QStringLiteral("/gone.desktop")), std::nullopt);

    // An update that brings a new icon is seen, even within the same second.
    const QString updated = writeEntry(QStringLiteral("updated"), "Exec=a\nIcon=old-icon\n");
    EXPECT_EQ(linux.applicationIcon(updated), QStringLiteral("old-icon"));
    writeEntry(QStringLiteral("updated"), "Exec=a\nIcon=new-icon\n");
    QFile file(updated);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Both writes may share the same whole-second time, so the time is pushed ten seconds ahead to
    // make the rewrite observable.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(linux.applicationIcon(updated), QStringLiteral("new-icon"));
}

TEST_F(LinuxWorkspaceEntriesTest, RevealingWithoutAFileManagerOpensTheFolderWithItsDefaultApplication) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
    // Skips when a FileManager1 service is registered or can be activated on this bus, because the
    // workspace would not then fall back to the folder's default application.
    if (bus.isConnected() && bus.interface() != nullptr &&
        (bus.interface()->isServiceRegistered(fileManager).value() ||
         bus.interface()->activatableServiceNames().value().contains(fileManager))) {
        GTEST_SKIP() << "a file manager answers on this session bus";
    }
    // The sandbox's folder viewer writes what it was asked to open here; removing the file first
    // means its appearance comes from this call.
    const QString record = test::gio_sandbox::folderViewerRecord();
    QFile::remove(record);
    const QString location = writeEntry(QStringLiteral("revealed"), "Exec=true\n");
    workspace().revealInFileViewer(location);
    ASSERT_TRUE(test::waitUntil([] { QCoreApplication::processEvents(); }, [&] { return QFileInfo::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString opened = QString::fromUtf8(file.readAll());
    // GIO hands a local folder over as a path or as a file URI.
    EXPECT_EQ(opened.startsWith(QStringLiteral("file:")) ? QUrl(opened).toLocalFile() : opened, applications());
}

TEST_F(LinuxWorkspaceEntriesTest, LocatesEntriesByIdAndReadsTheirCategory) {
    const QString editor = writeEntry(QStringLiteral("org.example.Editor"), "Exec=editor\nCategories=Development;IDE;\n");
    const QString chat = writeEntry(QStringLiteral("chat"), "Exec=chat\nCategories=Network;InstantMessaging;\n");
    LinuxWorkspace linux = workspace();
    // The id is the file name without its .desktop suffix.
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("org.example.Editor")), editor);
    // Development;IDE; maps to developer-tools and Network;InstantMessaging; to network.
    EXPECT_EQ(linux.applicationCategory(editor), QStringLiteral("developer-tools"));
    EXPECT_EQ(linux.applicationCategory(chat), QStringLiteral("network"));
    // A miss first; the later lookup still finds the entry, because writing it changes the
    // folder's time.
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("later")), std::nullopt);
    // Installed after the first lookup: found by looking again.
    const QString later = writeEntry(QStringLiteral("later"), "Exec=later\n");
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("later")), later);
}

TEST_F(LinuxWorkspaceEntriesTest, AMissingApplicationScansAgainOnlyWhenAnApplicationFolderChanged) {
    // Sets both access and modification time of the applications folder to a whole second in the
    // past, overriding the time that file writes leave on it.
    const auto setFolderTime = [this](qint64 secondsAgo) {
        const timespec when{static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - secondsAgo), 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(applications()).constData(), times, 0), 0);
    };
    writeEntry(QStringLiteral("editor"), "Exec=editor\n");
    // An hour back, so putting the same time back later looks like no change.
    setFolderTime(3600);
    LinuxWorkspace linux = workspace();
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("unknown")), std::nullopt);
    // An entry that appears while the folder keeps its time is not seen: the lookup did not scan
    // every entry again for an identifier it had just missed.
    const QString sneaked = writeEntry(QStringLiteral("sneaked"), "Exec=sneaked\n");
    // Creating the new entry moved the folder time; restoring it hides the change from the
    // workspace.
    setFolderTime(3600);
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("sneaked")), std::nullopt);
    // The folder changed: looked for again, and found.
    setFolderTime(0);
    EXPECT_EQ(linux.locationForBundleIdentifier(QStringLiteral("sneaked")), sneaked);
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
    // Only .desktop files at or below the applications folder resolve. A subfolder counts; a ".."
    // escape, a sibling folder whose name only begins with the same path, another suffix and a
    // missing file do not.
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
    // A bookmark made the normal way resolves to the same path.
    EXPECT_EQ(linux.resolveBookmark(Bookmark::make(installed)), installed);
}

class LinuxWorkspaceWindowsTest : public test::XvfbTest {
protected:
    // Returns early when the base reports it is not ready, leaving display and root unset.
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
        // Sets the WM_CLASS instance and class and a one-item _NET_WM_PID; the window is never
        // mapped. Xlib reads 32-bit property data from an array of long, which is why pid is an
        // unsigned long.
        const unsigned long window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
        XSetClassHint(display, window, &hint);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        return window;
    }
    // Replaces a root property with a window list, in the form a window manager publishes, and
    // syncs so the server holds it before the workspace reads it.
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
    // Two windows share pid 4343 and must fold into a single running application; the other pid
    // gives the second one.
    setRootWindows("_NET_CLIENT_LIST", {editor, gimp, gimpTool});
    setRootWindows("_NET_ACTIVE_WINDOW", {gimpTool});

    const std::vector<RunningApplication> expected = {{QStringLiteral("org.example.Editor"), 4242, false, false},
                                                      {QStringLiteral("gimp"), 4343, false, true}};
    // Each entry is matched from the windows, and only the application owning the active window is
    // flagged as active.
    EXPECT_EQ(linux.runningApplications(), expected);

    std::vector<RunningApplication> activations;
    // Held for the rest of the test so the observer stays registered.
    auto subscription = linux.observeActivations([&](const RunningApplication& app) { activations.push_back(app); });
    setRootWindows("_NET_ACTIVE_WINDOW", {editor});
    // The change reaches the workspace as an X event, so its connection is pumped until one
    // activation arrives.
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
    // Asked only by id and pid, the workspace targets the earlier window listed for pid 4343, not
    // the one that was last active.
    linux.activate({QStringLiteral("gimp"), 4343, false, false});
    ASSERT_TRUE(test::waitUntil([&] { watcher->waitAndProcess(50); }, [&] { return requested != 0; }));
    EXPECT_EQ(requested, gimp);
}

// Launching as the desktop sees it: on a private X server, with a listener for the startup
// notification messages on the root window.
class LinuxWorkspaceLaunchTest : public test::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (!isReady()) {
            return;
        }
        listener = X11Connection::open(server->display());
        Display* display = listener->display();
        // Startup-notification messages are sent to the root for clients that select
        // PropertyChangeMask.
        XSelectInput(display, listener->rootWindow(), PropertyChangeMask);
        listener->sync();
        const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
        const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
        // Reassembles messages per sending window: a BEGIN piece starts over, each piece adds its
        // 20 bytes, and the first NUL ends the text. A 45-byte text plus its NUL arrives in three
        // pieces, and the third completes it.
        messageParts = listener->addListener([this, begin, more](XEvent& event) {
            if (event.type != ClientMessage || event.xclient.format != 8 ||
                (event.xclient.message_type != begin && event.xclient.message_type != more)) {
                return;
            }
            QByteArray& partial = pending[event.xclient.window];
            if (event.xclient.message_type == begin) {
                partial.clear();
            }
            partial.append(event.xclient.data.b, 20);
            // The last piece is padded, so only the bytes before the first NUL are kept.
            if (const qsizetype end = partial.indexOf('\0'); end >= 0) {
                messages.push_back(QString::fromUtf8(partial.left(end)));
                pending.erase(event.xclient.window);
            }
        });
        // The program records what it was started with, then renames its record into place so
        // the test never reads half of it.
        recorder = entries.path() + QStringLiteral("/record");
        // Called as script OUT ARGS...: it records the startup id, display, working folder and one
        // arg= line per remaining argument, in that order.
        EntriesFolder::writeScript(recorder,
                                   "#!/bin/sh\n"
                                   "out=\"$1\"; shift\n"
                                   "{ echo \"id=$DESKTOP_STARTUP_ID\"; echo \"display=$DISPLAY\"; "
                                   "echo \"pwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done; } "
                                   "> \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    }

    // Launches the entry and waits for what its program recorded (key=value lines).
    QStringList launchAndRecord(const QString& location, const QString& record) {
        // The completion must run with no error before openApplication returns; the program itself
        // may start later, so the record file is polled.
        LinuxWorkspace linux = entries.workspace(connection.get());
        std::optional<std::optional<Error>> outcome;
        linux.openApplication(location, [&](std::optional<Error> error) { outcome = error; });
        EXPECT_TRUE(outcome.has_value() && !outcome->has_value())
            << (outcome && *outcome ? qPrintable((*outcome)->message) : "no completion");
        // Nothing needs pumping between checks, since the child runs on its own.
        if (!test::waitUntil([] {}, [&] { return QFileInfo::exists(record); })) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        QFile file(record);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Pumps the listener connection until at least count messages are complete.
    bool waitForMessages(std::size_t count) {
        return test::waitUntil([this] { listener->waitAndProcess(50); }, [&] { return messages.size() >= count; });
    }
    static QString field(const QString& message, const QString& key) {
        // Matches a space, the key and "=", then either a double-quoted value with backslash
        // escapes or a run of non-space. From `new: ID="a\"b" SCREEN=0`, ID gives a"b and SCREEN
        // gives 0. No match returns an empty string.
        const QRegularExpression pattern(QStringLiteral(" %1=(\"((?:[^\"\\\\]|\\\\.)*)\"|(\\S+))").arg(key));
        const auto match = pattern.match(message);
        if (!match.hasMatch()) {
            return {};
        }
        // Group 2 is null when the unquoted form matched, but empty and not null for a quoted
        // empty value.
        QString value = match.captured(2).isNull() ? match.captured(3) : match.captured(2);
        return value.replace(QStringLiteral("\\\""), QStringLiteral("\""))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }

    EntriesFolder entries;
    QString recorder;
    std::unique_ptr<X11Connection> listener;
    // Keeps the root listener registered while the fixture lives.
    Subscription messageParts;
    // Unfinished messages keyed by sending window, so pieces from different senders never mix.
    std::map<unsigned long, QByteArray> pending;
    std::vector<QString> messages;
};

TEST_F(LinuxWorkspaceLaunchTest, AnnouncesTheStartAndHandsTheStartupIdToTheProgram) {
    const QString record = entries.path() + QStringLiteral("/started");
    // A space and quotes in the name check that Path is used as written.
    const QString workFolder = entries.path() + QStringLiteral("/work \"folder\"");
    QDir().mkpath(workFolder);
    // %k must expand to the entry's own location, "a; b" must stay one argument, and %U must add
    // nothing, as the recorded arguments show.
    const QString location = entries.writeEntry(
        QStringLiteral("org.example.Quillpad"),
        "Name=Quillpad \"Notes\"\nIcon=quillpad\nStartupNotify=true\nStartupWMClass=Quillpad\nPath=" +
            workFolder.toUtf8() + "\nExec=\"" + recorder.toUtf8() + "\" \"" + record.toUtf8() + "\" %k \"a; b\" %U\n");

    const QStringList recorded = launchAndRecord(location, record);
    ASSERT_FALSE(recorded.isEmpty());
    const QString id = recorded.value(0).section(QLatin1Char('='), 1);
    // The id must start with a prefix and this process's pid, carry the entry id between dashes
    // and end with _TIME and the announced timestamp.
    EXPECT_TRUE(id.startsWith(QStringLiteral("tilebloom-%1-").arg(getpid()))) << qPrintable(id);
    EXPECT_TRUE(id.contains(QStringLiteral("-org.example.Quillpad-"))) << qPrintable(id);
    // After the id line, the child must see the private display, the Path folder as its working
    // folder and exactly these arguments.
    EXPECT_EQ(recorded.mid(1),
              (QStringList{QStringLiteral("display=") + server->display(), QStringLiteral("pwd=") + workFolder,
                           QStringLiteral("arg=") + location, QStringLiteral("arg=a; b")}));

    ASSERT_TRUE(waitForMessages(1));
    const QString& announced = messages.front();
    EXPECT_TRUE(announced.startsWith(QStringLiteral("new: "))) << qPrintable(announced);
    EXPECT_EQ(field(announced, QStringLiteral("ID")), id);
    EXPECT_EQ(field(announced, QStringLiteral("NAME")), QStringLiteral("Quillpad \"Notes\""));
    EXPECT_EQ(field(announced, QStringLiteral("ICON")), QStringLiteral("quillpad"));
    // BIN is the base name of the program in Exec, and the recorder script is named record.
    EXPECT_EQ(field(announced, QStringLiteral("BIN")), QStringLiteral("record"));
    EXPECT_EQ(field(announced, QStringLiteral("WMCLASS")), QStringLiteral("Quillpad"));
    EXPECT_EQ(field(announced, QStringLiteral("SCREEN")), QStringLiteral("0"));
    // The time in the id is the announced one, a real server time that focus-stealing prevention
    // can compare with the user's last input.
    const QString timestamp = field(announced, QStringLiteral("TIMESTAMP"));
    EXPECT_NE(timestamp.toULong(), 0UL);
    EXPECT_TRUE(id.endsWith(QStringLiteral("_TIME") + timestamp)) << qPrintable(id);
}

TEST_F(LinuxWorkspaceLaunchTest, OnlyEntriesThatTakePartGetAStartupId) {
    // Nothing would end the sequence of a program that does not take part: the busy pointer
    // would stay until it times out.
    const QString record = entries.path() + QStringLiteral("/plain");
    const QString location =
        entries.writeEntry(QStringLiteral("plain"), "Exec=\"" + recorder.toUtf8() + "\" \"" + record.toUtf8() + "\"\n");
    const QStringList recorded = launchAndRecord(location, record);
    ASSERT_FALSE(recorded.isEmpty());
    // An empty value: DESKTOP_STARTUP_ID was unset or empty in the child.
    EXPECT_EQ(recorded.value(0), QStringLiteral("id="));
    // Everything the launch sent has reached the server, and every event it made, the listener.
    connection->sync();
    listener->sync();
    listener->processPendingEvents();
    // The streamed message is built only when the expectation fails, which is when messages is not
    // empty, so front() is valid there.
    EXPECT_TRUE(messages.empty()) << qPrintable(messages.front());
}

TEST_F(LinuxWorkspaceLaunchTest, WithdrawsTheAnnouncementWhenTheStartFails) {
    // The working folder is gone: the start itself fails, after the announcement.
    const QString location =
        entries.writeEntry(QStringLiteral("failing"), "StartupNotify=true\nExec=/bin/true\nPath=/nonexistent/folder\n");
    LinuxWorkspace linux = entries.workspace(connection.get());
    std::optional<Error> failure;
    linux.openApplication(location, [&](std::optional<Error> error) { failure = error; });
    ASSERT_TRUE(failure.has_value());
    // The error message begins with the entry's location.
    EXPECT_TRUE(failure->message.startsWith(location)) << qPrintable(failure->message);

    ASSERT_TRUE(waitForMessages(2));
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("new: "))) << qPrintable(messages[0]);
    // The withdrawal must be exactly "remove:" with the same quoted ID and nothing more.
    EXPECT_EQ(messages[1],
              QStringLiteral("remove: ID=\"") + field(messages[0], QStringLiteral("ID")) + QLatin1Char('"'));
}

TEST_F(LinuxWorkspaceLaunchTest, RunsTerminalProgramsInTheSystemsTerminal) {
    // The system's chosen terminal: here a script that records how it was asked to run the program.
    const QString bin = entries.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString record = entries.path() + QStringLiteral("/terminal");
    // Found under this name first on PATH, it hands all its arguments on to the recorder.
    EntriesFolder::writeScript(bin + QStringLiteral("/x-terminal-emulator"),
                               "#!/bin/sh\nexec \"" + recorder.toUtf8() + "\" \"" + record.toUtf8() + "\" \"$@\"\n");
    const QByteArray savedPath = qgetenv("PATH");
    // Prepended so this script wins over any system terminal; restored straight after the launch,
    // before any assert can leave the test early.
    qputenv("PATH", bin.toUtf8() + ':' + savedPath);
    const QString work = entries.path() + QStringLiteral("/work");
    QDir().mkpath(work);
    const QString location =
        entries.writeEntry(QStringLiteral("console"), "Terminal=true\nStartupNotify=true\nPath=" + work.toUtf8() +
                                                          "\nExec=/bin/echo \"a b; c\" %k\n");

    const QStringList recorded = launchAndRecord(location, record);
    qputenv("PATH", savedPath);
    ASSERT_FALSE(recorded.isEmpty());
    EXPECT_TRUE(recorded.value(0).startsWith(QStringLiteral("id=tilebloom-"))) << qPrintable(recorded.value(0));
    // The terminal must get -e, then the program and each argument as separate items, with %k
    // expanded to the location, and must start in the Path folder.
    EXPECT_EQ(recorded.mid(1),
              (QStringList{QStringLiteral("display=") + server->display(), QStringLiteral("pwd=") + work,
                           QStringLiteral("arg=-e"), QStringLiteral("arg=/bin/echo"), QStringLiteral("arg=a b; c"),
                           QStringLiteral("arg=") + location}));
    ASSERT_TRUE(waitForMessages(1));
    // The announcement and the terminal process must share the same startup id.
    EXPECT_EQ(field(messages.front(), QStringLiteral("ID")), recorded.value(0).section(QLatin1Char('='), 1));
}

}  // namespace
}  // namespace tb
