#include "platform/linux/LinuxWorkspace.h"

#include "platform/Bookmark.h"
#include "platform/DesktopCategories.h"
#include "platform/DesktopEntryParser.h"
#include "platform/DesktopExec.h"
#include "platform/linux/X11Connection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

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

Result<DesktopEntry> readEntry(const QString& location) {
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly)) {
        return Error{QStringLiteral("cannot read %1: %2").arg(location, file.errorString())};
    }
    if (file.size() > DesktopEntryParser::maxSize) {
        return Error{QStringLiteral("%1 is too large for a desktop entry").arg(location)};
    }
    return DesktopEntryParser::parse(file.readAll(), DesktopEntryParser::messagesLocale());
}

// A window property of 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> longProperty(Display* display, unsigned long window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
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

std::optional<QString> LinuxWorkspace::locationForBundleIdentifier(const QString& bundleIdentifier) {
    // Scan once; scan again when the identifier is unknown, as it may have been installed since.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!scanned_ || attempt == 1) {
            scanned_ = entries_.scanApplications();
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

Result<QStringList> LinuxWorkspace::launchArguments(const QString& location, QString* workingDirectory) {
    if (!location.endsWith(QStringLiteral(".desktop"))) {
        return Error{QStringLiteral("%1 is not a desktop entry; only desktop entries can be opened here").arg(location)};
    }
    const auto entry = readEntry(location);
    if (!entry) {
        return entry.error();
    }
    if (entry.value().type != QStringLiteral("Application")) {
        return Error{QStringLiteral("%1 is not an application").arg(location)};
    }
    if (workingDirectory != nullptr) {
        *workingDirectory = entry.value().workingDirectory;
    }
    auto arguments = DesktopExec::expand(entry.value().exec, {entry.value().name, entry.value().icon, location});
    if (!arguments) {
        return Error{QStringLiteral("%1: %2").arg(location, arguments.error().message)};
    }
    return arguments;
}

void LinuxWorkspace::openApplication(const QString& location, std::function<void(std::optional<Error>)> completion) {
    QString workingDirectory;
    const auto arguments = launchArguments(location, &workingDirectory);
    if (!arguments) {
        completion(arguments.error());
        return;
    }
    QStringList rest = arguments.value();
    const QString program = rest.takeFirst();
    if (!QProcess::startDetached(program, rest, workingDirectory)) {
        completion(Error{QStringLiteral("could not start %1").arg(program)});
        return;
    }
    completion(std::nullopt);
}

void LinuxWorkspace::revealInFileViewer(const QString& location) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(location).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return;
    }
    // No file manager service: open the containing folder (an argument, never a shell line).
    QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(location).absolutePath()});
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
