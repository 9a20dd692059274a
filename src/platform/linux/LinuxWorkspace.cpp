#include "platform/linux/LinuxWorkspace.h"

#include "platform/linux/X11Properties.h"

#include "platform/Bookmark.h"
#include "platform/DesktopCategories.h"
#include "platform/DesktopEntryParser.h"
#include "platform/DesktopExec.h"
#include "platform/SafeFile.h"
#include "platform/linux/StartupNotification.h"
#include "platform/linux/X11Connection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace tb {

struct LinuxWorkspace::ClientWindow {
    unsigned long id = 0;
    qint64 processId = 0;
    QStringList windowClass;  // instance and class names
};

namespace {

// Through safe_file: an entry that is a FIFO or a device is refused at once instead of blocking
// the main thread, and a huge one before any of it is read.
Result<DesktopEntry> readEntry(const QString& location) {
    const safe_file::ReadOutcome read = safe_file::read(location, DesktopEntryParser::maxSize);
    if (!read) {
        return Error{read.error};
    }
    auto entry = DesktopEntryParser::parse(read.bytes, DesktopEntryParser::messagesLocale());
    if (!entry) {
        return Error{QStringLiteral("%1: %2").arg(location, entry.error().message)};
    }
    return entry;
}

// The first bytes of every program binary.
constexpr char kElfMagic[] = {'\x7f', 'E', 'L', 'F'};

bool isInstalled(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Why the program file cannot run as itself, or nothing. GIO starts programs through a helper
// that execs them after GIO has already reported success, so a program that cannot run would
// fail unseen; and a file without "#!" or a binary header is handed to /bin/sh by the exec
// fallback, which must not happen to an arbitrary file named in an entry.
std::optional<QString> whyProgramCannotRun(const QString& program) {
    const QString path = program.startsWith(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return QStringLiteral("its program %1 is not installed").arg(program);
    }
    if (!info.isFile() || !info.isExecutable()) {
        return QStringLiteral("its program %1 is not an executable file").arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("its program %1 cannot be read: %2").arg(path, file.errorString());
    }
    const QByteArray head = file.read(256);
    if (head.startsWith(QByteArrayView(kElfMagic, sizeof kElfMagic))) {
        return std::nullopt;
    }
    if (!head.startsWith("#!")) {
        return QStringLiteral("its program %1 is neither a binary nor a script with a #! line").arg(path);
    }
    const QByteArray interpreter = head.mid(2).split('\n').first().trimmed().split(' ').first().split('\t').first();
    const QFileInfo interpreterInfo(QFile::decodeName(interpreter));
    if (!interpreter.startsWith('/') || !interpreterInfo.isFile() || !interpreterInfo.isExecutable()) {
        return QStringLiteral("the interpreter of its program %1, %2, is not installed")
            .arg(path, QString::fromLocal8Bit(interpreter));
    }
    return std::nullopt;
}

// GIO refuses an entry it cannot start without saying why; our own reading of the Exec line
// says it.
QString whyNotLaunchable(const DesktopEntry& entry, const QString& location) {
    if (!entry.tryExec.isEmpty() && !isInstalled(entry.tryExec)) {
        return QStringLiteral("its TryExec program %1 is not installed").arg(entry.tryExec);
    }
    const auto arguments = DesktopExec::expand(entry.exec, {entry.name, entry.icon, location});
    if (!arguments) {
        return arguments.error().message;
    }
    return whyProgramCannotRun(arguments.value().first()).value_or(QStringLiteral("it cannot be started"));
}

// GLib's messages may span lines; the caller shows one.
QString oneLine(const GError* error) {
    return error != nullptr ? QString::fromUtf8(error->message).simplified() : QStringLiteral("unknown failure");
}

std::vector<unsigned long> longProperty(Display* display, unsigned long window, const char* name, Atom type) {
    return x11::longProperty(display, window, XInternAtom(display, name, False), type);
}

}  // namespace

LinuxWorkspace::LinuxWorkspace(X11Connection* connection, DesktopEntrySource::Options entries)
    : connection_(connection), entries_(std::move(entries)) {}

LinuxWorkspace::~LinuxWorkspace() = default;

std::optional<QString> LinuxWorkspace::resolveBookmark(const QByteArray& bookmark) {
    // A layout can come from elsewhere (an import), so its bookmarks are not trusted to name the
    // program to run: only a desktop entry in one of the application folders counts, anything
    // else falls back to the identifier.
    const auto resolved = Bookmark::resolve(bookmark);
    if (!resolved) {
        return std::nullopt;
    }
    const QString location = QDir::cleanPath(*resolved);
    if (!location.endsWith(QStringLiteral(".desktop")) || !QFileInfo::exists(location)) {
        return std::nullopt;
    }
    for (const QString& folder : entries_.options().applicationFolders) {
        if (location.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'))) {
            return location;
        }
    }
    return std::nullopt;
}

std::vector<qint64> LinuxWorkspace::applicationFolderTimes() const {
    std::vector<qint64> times;
    for (const QString& folder : entries_.options().applicationFolders) {
        const QFileInfo info(folder);
        times.push_back(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
    }
    return times;
}

bool LinuxWorkspace::applicationFoldersChangedSinceScan() const {
    // Folder times are coarse: a folder changed within a second of the scan may have changed again
    // unseen, so it counts as changed. Entries in subfolders change no top folder's time; a scan
    // older than a minute is not trusted either.
    constexpr qint64 kCoarseMs = 1000;
    constexpr qint64 kTrustedMs = 60'000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - scanStartedMs_ > kTrustedMs || now < scanStartedMs_) {
        return true;
    }
    const std::vector<qint64> times = applicationFolderTimes();
    if (times != scannedFolderTimes_) {
        return true;
    }
    return std::any_of(times.begin(), times.end(),
                       [this](qint64 time) { return time >= scanStartedMs_ - kCoarseMs; });
}

void LinuxWorkspace::scanApplications() {
    scanStartedMs_ = QDateTime::currentMSecsSinceEpoch();
    scannedFolderTimes_ = applicationFolderTimes();
    scanned_ = entries_.scanApplications();
}

std::optional<QString> LinuxWorkspace::locationForBundleIdentifier(const QString& bundleIdentifier) {
    // Scan once; scan again when the identifier is unknown and an application folder changed, as
    // it may have been installed since. Scanning takes long with many entries, and the grid asks
    // for every item it shows: an application that stays missing must not scan on every redisplay.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!scanned_) {
            scanApplications();
        } else if (attempt == 1) {
            if (!applicationFoldersChangedSinceScan()) {
                break;
            }
            scanApplications();
        }
        for (const DiscoveredApp& app : *scanned_) {
            if (app.bundleID == bundleIdentifier) {
                return app.url;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> LinuxWorkspace::applicationCategory(const QString& location) {
    const auto entry = readEntry(location);
    if (!entry) {
        return std::nullopt;
    }
    return categoryIdentifierForDesktopCategories(entry.value().categories);
}

std::optional<QString> LinuxWorkspace::applicationIcon(const QString& location) {
    // The grid asks for every item on every redisplay: read each entry once, and again only when
    // it changes (an update may bring a new icon).
    const qint64 modified = QFileInfo(location).lastModified().toMSecsSinceEpoch();
    if (const auto known = icons_.constFind(location); known != icons_.constEnd() && known->modified == modified) {
        return known->icon;
    }
    std::optional<QString> icon;
    if (const auto entry = readEntry(location); entry && !entry.value().icon.isEmpty()) {
        icon = entry.value().icon;
    }
    icons_.insert(location, {modified, icon});
    return icon;
}

void LinuxWorkspace::LaunchContextRelease::operator()(GAppLaunchContext* context) const {
    g_object_unref(context);
}

GAppLaunchContext* LinuxWorkspace::launchContext() {
    if (!launchContext_) {
        launchContext_.reset(startup_notification::makeLaunchContext(connection_));
    }
    return launchContext_.get();
}

std::optional<QString> LinuxWorkspace::launchInTerminal(GDesktopAppInfo* info, const QString& terminal,
                                                        const QStringList& arguments, const QString& workingDirectory) {
    // The same environment and startup id as a start through GIO, and the same exec: an argument
    // vector, no shell.
    GAppLaunchContext* context = launchContext();
    gchar** environment = g_app_launch_context_get_environment(context);
    gchar* startupId = g_app_launch_context_get_startup_notify_id(context, G_APP_INFO(info), nullptr);
    if (startupId != nullptr) {
        environment = g_environ_setenv(environment, "DESKTOP_STARTUP_ID", startupId, TRUE);
    }
    std::vector<QByteArray> words{QFile::encodeName(terminal), QByteArrayLiteral("-e")};
    for (const QString& argument : arguments) {
        words.push_back(QFile::encodeName(argument));
    }
    std::vector<gchar*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(workingDirectory);
    GError* error = nullptr;
    const gboolean spawned = g_spawn_async(workingDirectory.isEmpty() ? nullptr : folder.constData(), argv.data(),
                                           environment, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    std::optional<QString> failure;
    if (spawned == FALSE) {
        failure = oneLine(error);
        g_clear_error(&error);
        if (startupId != nullptr) {
            g_app_launch_context_launch_failed(context, startupId);
        }
    }
    g_free(startupId);
    g_strfreev(environment);
    return failure;
}

void LinuxWorkspace::openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) {
    // Our own reading first: it refuses what GIO would hang on or read whole (a FIFO, a huge
    // file) and says why an entry cannot start, where GIO only answers "no".
    if (!location.endsWith(QStringLiteral(".desktop"))) {
        completion(
            Error{QStringLiteral("%1 is not a desktop entry; only desktop entries can be opened here").arg(location)});
        return;
    }
    const auto entry = readEntry(location);
    if (!entry) {
        completion(entry.error());
        return;
    }
    if (entry.value().type != QStringLiteral("Application")) {
        completion(Error{QStringLiteral("%1 is not an application").arg(location)});
        return;
    }
    const QByteArray path = QFile::encodeName(location);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.constData());
    if (info == nullptr) {
        completion(Error{QStringLiteral("%1: %2").arg(location, whyNotLaunchable(entry.value(), location))});
        return;
    }
    if (g_desktop_app_info_get_boolean(info, "DBusActivatable") == FALSE) {
        const auto arguments =
            DesktopExec::expand(entry.value().exec, {entry.value().name, entry.value().icon, location});
        const auto problem = arguments ? whyProgramCannotRun(arguments.value().first()) : std::nullopt;
        if (problem) {
            g_object_unref(info);
            completion(Error{QStringLiteral("%1: %2").arg(location, *problem)});
            return;
        }
        // GIO picks a terminal from a list of its own and passes over the system's chosen one,
        // so a terminal program would not start where only that one is installed.
        const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (arguments && !terminal.isEmpty() && g_desktop_app_info_get_boolean(info, "Terminal") != FALSE) {
            auto failure = launchInTerminal(info, terminal, arguments.value(), entry.value().workingDirectory);
            g_object_unref(info);
            completion(failure ? std::optional<Error>(Error{QStringLiteral("%1: %2").arg(location, *failure)})
                               : std::nullopt);
            return;
        }
    }
    // GIO expands the field codes into an argument vector and starts it without a shell; the
    // context gives the start a startup id and announces it.
    GError* error = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, launchContext(), G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &error);
    g_object_unref(info);
    if (launched == FALSE) {
        completion(Error{QStringLiteral("%1: %2").arg(location, oneLine(error))});
        g_clear_error(&error);
        return;
    }
    completion(std::nullopt);
}

void LinuxWorkspace::revealInFileViewer(const QString& location) {
    // Holds its own reference to the launch context: the answer may come after we are gone.
    GAppLaunchContext* context = launchContext();
    g_object_ref(context);
    const QByteArray folder = QUrl::fromLocalFile(QFileInfo(location).absolutePath()).toEncoded();
    const auto openFolder = [context, folder](bool shown) {
        if (!shown) {
            // No file manager service: open the containing folder with its default application.
            GError* error = nullptr;
            if (g_app_info_launch_default_for_uri(folder.constData(), context, &error) == FALSE) {
                qWarning("Cannot show the folder %s: %s", folder.constData(), qPrintable(oneLine(error)));
                g_clear_error(&error);
            }
        }
        g_object_unref(context);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(location).toString()} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the launcher.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder](QDBusPendingCallWatcher* answer) {
                         openFolder(!answer->isError());
                         answer->deleteLater();
                     });
}

std::vector<LinuxWorkspace::ClientWindow> LinuxWorkspace::clientWindows() const {
    std::vector<ClientWindow> windows;
    if (connection_ == nullptr) {
        return windows;
    }
    Display* display = connection_->display();
    for (unsigned long id : longProperty(display, connection_->rootWindow(), "_NET_CLIENT_LIST", XA_WINDOW)) {
        ClientWindow window;
        window.id = id;
        const auto pid = longProperty(display, id, "_NET_WM_PID", XA_CARDINAL);
        window.processId = pid.empty() ? 0 : static_cast<qint64>(pid.front());
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(display, id, &hint) != 0) {
            window.windowClass = {QString::fromLocal8Bit(hint.res_name), QString::fromLocal8Bit(hint.res_class)};
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        windows.push_back(std::move(window));
    }
    return windows;
}

unsigned long LinuxWorkspace::activeWindow() const {
    if (connection_ == nullptr) {
        return 0;
    }
    const auto active = longProperty(connection_->display(), connection_->rootWindow(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active.front();
}

QString LinuxWorkspace::bundleIdentifierForWindowClass(const QStringList& windowClass) {
    if (!scanned_) {
        scanned_ = entries_.scanApplications();
    }
    // A window's class names usually are the desktop file id, or its last dotted part.
    for (const DiscoveredApp& app : *scanned_) {
        const QString lastPart = app.bundleID.section(QLatin1Char('.'), -1);
        for (const QString& name : windowClass) {
            if (!name.isEmpty() && (name.compare(app.bundleID, Qt::CaseInsensitive) == 0 ||
                                    name.compare(lastPart, Qt::CaseInsensitive) == 0)) {
                return app.bundleID;
            }
        }
    }
    return {};
}

RunningApplication LinuxWorkspace::applicationOf(const ClientWindow& window, unsigned long active) {
    const bool isOwn = window.processId == ownProcessId();
    return {isOwn ? kOwnBundleIdentifier : bundleIdentifierForWindowClass(window.windowClass), window.processId, false,
            window.id == active};
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications() {
    std::vector<RunningApplication> running;
    const unsigned long active = activeWindow();
    for (const ClientWindow& window : clientWindows()) {
        RunningApplication application = applicationOf(window, active);
        // One entry per process; the active window marks its process active.
        auto same = std::find_if(running.begin(), running.end(), [&](const RunningApplication& known) {
            return application.processId != 0 && known.processId == application.processId;
        });
        if (same == running.end()) {
            running.push_back(application);
        } else {
            same->isActive = same->isActive || application.isActive;
        }
    }
    return running;
}

void LinuxWorkspace::activate(const RunningApplication& application) {
    if (connection_ == nullptr || application.processId == 0) {
        return;
    }
    for (const ClientWindow& window : clientWindows()) {
        if (window.processId != application.processId) {
            continue;
        }
        Display* display = connection_->display();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.id;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // the request comes from a pager-like tool
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, connection_->rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display);
        return;
    }
}

Subscription LinuxWorkspace::observeActivations(std::function<void(const RunningApplication&)> observer) {
    if (connection_ == nullptr) {
        return {};
    }
    Display* display = connection_->display();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, connection_->rootWindow(), &attributes);
    XSelectInput(display, connection_->rootWindow(), attributes.your_event_mask | PropertyChangeMask);
    const Atom activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    return connection_->addListener([this, activeAtom, observer = std::move(observer)](XEvent& event) {
        if (event.type != PropertyNotify || event.xproperty.atom != activeAtom ||
            event.xproperty.window != connection_->rootWindow()) {
            return;
        }
        const unsigned long active = activeWindow();
        for (const ClientWindow& window : clientWindows()) {
            if (window.id == active) {
                observer(applicationOf(window, active));
                return;
            }
        }
    });
}

qint64 LinuxWorkspace::ownProcessId() const { return static_cast<qint64>(getpid()); }

}  // namespace tb
