/*
 * Implements X11 startup notification for GIO launches through a GAppLaunchContext subclass
 * registered with GObject. When GIO asks for a startup id, getStartupNotifyId builds one from the
 * process id, host, entry name, a launch counter and the server time. It announces that id with a
 * "new:" message and returns it, and launchFailed withdraws it with "remove:". message() writes
 * the key=value text and broadcast() cuts it into 20-byte client messages on the root window. The
 * sender window is created on first use and destroyed when the context is finalized.
 */
#include "platform/linux/StartupNotification.h"

#include "platform/linux/X11Properties.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11WindowControl.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace tb::startup_notification {
namespace {

// Bytes of message text one client message carries.
constexpr int kChunkSize = 20;

// Wraps the UTF-8 text in double quotes, putting a backslash before each quote or backslash; a"b
// becomes "a\"b".
QByteArray quote(const QString& value) {
    QByteArray quoted = "\"";
    for (const char c : value.toUtf8()) {
        if (c == '\0') {
            continue;  // would end the message early
        }
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

// Host and program names go into the id as they are, apart from what would need quoting.
QString idPart(QString text) {
    // Only ASCII letters and digits, dots and hyphens stay, anything else becomes an underscore,
    // so "my host" gives "my_host"; an empty text gives "app".
    for (QChar& c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')) {
            c = QLatin1Char('_');
        }
    }
    return text.isEmpty() ? QStringLiteral("app") : text;
}

QString hostName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero even if a long name is cut;
    // on failure the id uses "localhost".
    if (gethostname(name, sizeof name - 1) != 0) {
        return QStringLiteral("localhost");
    }
    return QString::fromLocal8Bit(name);
}

// Numbers this process's launches, so two launches of the same entry with the same server time
// still get different ids.
std::atomic<unsigned> launchCounter{0};

// --- the GAppLaunchContext subclass --------------------------------------------------------------

struct LaunchContext {
    // Must stay first: GObject casts between this struct and GAppLaunchContext by address.
    GAppLaunchContext parent;
    X11Connection* connection;
    unsigned long window;  // ours: the sender of the messages and the window stamped for the time
};

struct LaunchContextClass {
    GAppLaunchContextClass parentClass;
};

// Set in classInit; finalize chains up to it.
GObjectClass* parentClass = nullptr;

GType launchContextType();

LaunchContext* asLaunchContext(GAppLaunchContext* context) {
    return G_TYPE_CHECK_INSTANCE_CAST(context, launchContextType(), LaunchContext);
}

unsigned long senderWindow(LaunchContext* self) {
    // Created on first need as a 1x1 input-only override-redirect window at -100,-100, which the
    // window manager leaves unmanaged and which never shows.
    if (self->window == 0 && self->connection != nullptr) {
        Display* display = self->connection->display();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        self->window = XCreateWindow(display, self->connection->rootWindow(), -100, -100, 1, 1, 0, CopyFromParent,
                                     InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    }
    return self->window;
}

std::optional<unsigned long> currentDesktop(X11Connection* connection) {
    Display* display = connection->display();
    // Reads one CARDINAL from _NET_CURRENT_DESKTOP on the root; with no value the DESKTOP field is
    // left out.
    const auto desktop = x11::longProperty(display, connection->rootWindow(),
                                           XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 1);
    return desktop.empty() ? std::nullopt : std::optional<unsigned long>(desktop.front());
}

QString iconName(GAppInfo* info) {
    GIcon* icon = g_app_info_get_icon(info);
    if (icon == nullptr) {
        return {};
    }
    // A themed icon gives its first name, a file icon its local path; any other kind gives an
    // empty string, which leaves ICON out.
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names != nullptr && names[0] != nullptr ? QString::fromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
        const QString result = path != nullptr ? QString::fromLocal8Bit(path) : QString();
        g_free(path);
        return result;
    }
    return {};
}

// The program's file name, from the Exec line as GIO splits it (its own executable lookup keeps
// a closing quote when the program is quoted).
QString programName(GDesktopAppInfo* info) {
    gchar* exec = g_desktop_app_info_get_string(info, "Exec");
    gchar** argv = nullptr;
    QString name;
    // Splits with shell quoting rules, so an Exec of "/opt/My App/run" %U gives argv[0] /opt/My
    // App/run, and the part after the last slash, run, is the name.
    if (exec != nullptr && g_shell_parse_argv(exec, nullptr, &argv, nullptr) != FALSE && argv[0] != nullptr) {
        name = QString::fromLocal8Bit(argv[0]).section(QLatin1Char('/'), -1);
    }
    g_strfreev(argv);
    g_free(exec);
    return name;
}

char* getStartupNotifyId(GAppLaunchContext* context, GAppInfo* info, GList*) {
    LaunchContext* self = asLaunchContext(context);
    // Returning nullptr gives no startup id, so GIO launches without notification.
    if (self->connection == nullptr || !G_IS_DESKTOP_APP_INFO(info)) {
        return nullptr;
    }
    GDesktopAppInfo* desktopInfo = G_DESKTOP_APP_INFO(info);
    const char* windowClass = g_desktop_app_info_get_startup_wm_class(desktopInfo);
    if (g_desktop_app_info_get_boolean(desktopInfo, "StartupNotify") == FALSE && windowClass == nullptr) {
        return nullptr;
    }
    const unsigned long window = senderWindow(self);
    // One server time serves both the id's _TIME suffix and the TIMESTAMP field.
    const unsigned long time = x11window::serverTime(self->connection, window);
    const QString binary = programName(desktopInfo);
    // The entry's name (its id, or its file's name) tells the sequences apart better than the
    // program, which can be a shared interpreter.
    QString program = binary;
    if (const char* appId = g_app_info_get_id(info)) {
        program = QString::fromUtf8(appId);
    } else if (const char* file = g_desktop_app_info_get_filename(desktopInfo)) {
        program = QString::fromLocal8Bit(file).section(QLatin1Char('/'), -1);
    }
    // Removes ".desktop" wherever it occurs: "org.example.Editor.desktop" becomes
    // "org.example.Editor".
    program.remove(QStringLiteral(".desktop"));
    // Each arg fills the lowest remaining placeholder: pid 4242, host "box", entry "editor", third
    // launch and time 1234 give tilebloom-4242-box-editor-3_TIME1234.
    const QString id = QStringLiteral("tilebloom-%1-%2-%3-%4_TIME%5")
                           .arg(getpid())
                           .arg(idPart(hostName()), idPart(program))
                           .arg(++launchCounter)
                           .arg(time);

    // SCREEN, DESKTOP and TIMESTAMP are numbers and are written unquoted.
    std::vector<Field> fields = {
        {"ID", id},
        {"NAME", QString::fromUtf8(g_app_info_get_name(info))},
        {"SCREEN", QString::number(DefaultScreen(self->connection->display())), false},
    };
    if (!binary.isEmpty()) {
        fields.push_back({"BIN", binary});
    }
    if (const QString icon = iconName(info); !icon.isEmpty()) {
        fields.push_back({"ICON", icon});
    }
    if (const auto desktop = currentDesktop(self->connection)) {
        fields.push_back({"DESKTOP", QString::number(*desktop), false});
    }
    fields.push_back({"TIMESTAMP", QString::number(time), false});
    if (windowClass != nullptr) {
        fields.push_back({"WMCLASS", QString::fromUtf8(windowClass)});
    }
    if (const char* file = g_desktop_app_info_get_filename(desktopInfo)) {
        fields.push_back({"APPLICATION_ID", QString::fromLocal8Bit(file)});
    }
    broadcast(self->connection, window, message("new:", fields));
    // The caller gets a g_strdup copy, which is released with g_free.
    return g_strdup(id.toUtf8().constData());
}

void launchFailed(GAppLaunchContext* context, const char* startupId) {
    LaunchContext* self = asLaunchContext(context);
    if (self->connection == nullptr || startupId == nullptr) {
        return;
    }
    // Uses the same sender window as the announcement for this context.
    broadcast(self->connection, senderWindow(self), message("remove:", {{"ID", QString::fromUtf8(startupId)}}));
}

void finalize(GObject* object) {
    LaunchContext* self = asLaunchContext(G_APP_LAUNCH_CONTEXT(object));
    // The window exists only once an id was made; the flush sends the destroy to the server at
    // once.
    if (self->window != 0 && self->connection != nullptr) {
        XDestroyWindow(self->connection->display(), self->window);
        XFlush(self->connection->display());
    }
    parentClass->finalize(object);
}

void classInit(gpointer klass, gpointer) {
    // Keeps the parent class so finalize can chain up after destroying the window.
    parentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto* contextClass = G_APP_LAUNCH_CONTEXT_CLASS(klass);
    contextClass->get_startup_notify_id = getStartupNotifyId;
    contextClass->launch_failed = launchFailed;
}

void instanceInit(GTypeInstance* instance, gpointer) {
    // Fields start empty; makeLaunchContext sets the connection right after construction.
    auto* self = reinterpret_cast<LaunchContext*>(instance);
    self->connection = nullptr;
    self->window = 0;
}

GType launchContextType() {
    // A function-local static: registered once, thread-safe.
    static const GType type =
        g_type_register_static_simple(G_TYPE_APP_LAUNCH_CONTEXT, "TilebloomLaunchContext", sizeof(LaunchContextClass),
                                      classInit, sizeof(LaunchContext), instanceInit, static_cast<GTypeFlags>(0));
    return type;
}

}  // namespace

QByteArray message(const QByteArray& kind, const std::vector<Field>& fields) {
    QByteArray text = kind;
    for (const Field& field : fields) {
        // Kind "new:" with ID "x" and SCREEN 0 (unquoted) gives new: ID="x" SCREEN=0.
        text += ' ' + field.key + '=' + (field.quoted ? quote(field.value) : field.value.toUtf8());
    }
    return text;
}

void broadcast(X11Connection* connection, unsigned long window, const QByteArray& message) {
    // Without a connection or a sender window nothing is sent.
    if (connection == nullptr || window == 0) {
        return;
    }
    Display* display = connection->display();
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // The zero byte ends the message; the last part is padded with more of them.
    const QByteArray bytes = message + '\0';
    // A 45-byte message plus its zero is 46 bytes, sent as parts of 20, 20 and 6 bytes; the rest
    // of the last part stays zero from the event's value-initialization.
    for (qsizetype offset = 0; offset < bytes.size(); offset += kChunkSize) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        const qsizetype length = std::min<qsizetype>(kChunkSize, bytes.size() - offset);
        std::memcpy(event.xclient.data.b, bytes.constData() + offset, static_cast<std::size_t>(length));
        // Propagation is off and the mask is PropertyChangeMask, so it reaches the clients that
        // select property changes on the root window.
        XSendEvent(display, connection->rootWindow(), False, PropertyChangeMask, &event);
    }
    XFlush(display);
}

GAppLaunchContext* makeLaunchContext(X11Connection* connection) {
    // g_object_new runs instanceInit first; the caller owns the returned reference.
    auto* context = static_cast<GAppLaunchContext*>(g_object_new(launchContextType(), nullptr));
    asLaunchContext(context)->connection = connection;
    // Programs open their windows where the launcher is, whatever DISPLAY we were started with.
    if (connection != nullptr) {
        g_app_launch_context_setenv(context, "DISPLAY", DisplayString(connection->display()));
    }
    return context;
}

}  // namespace tb::startup_notification
