#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace tb {

class X11Connection;

// Startup notification on X11: before a program starts, the launcher tells the desktop (the
// window manager, a panel) that it is coming, so the pointer shows it is busy and the new window
// may take the focus; the program ends the sequence once its window is up, or the launcher says
// "remove:" when the start failed.
namespace startup_notification {

// One message: new: ID="…" NAME="…" SCREEN=0 … Text values are quoted, with quotes and
// backslashes escaped, so names with spaces survive; numbers are written as they are.
struct Field {
    QByteArray key;
    QString value;
    bool quoted = true;
};
[[nodiscard]] QByteArray message(const QByteArray& kind, const std::vector<Field>& fields);

// Sends the message to every client listening on the root window: a _NET_STARTUP_INFO_BEGIN
// client message with its first 20 bytes, then _NET_STARTUP_INFO ones, ended by a zero byte.
// `window` is the sender's own window, the same for all parts of one message.
void broadcast(X11Connection* connection, unsigned long window, const QByteArray& message);

// A GIO launch context that gives every launch a startup id, announces it with "new:" and
// withdraws it with "remove:" when the launch fails; it also points the program at the
// connection's display (DISPLAY in its environment). Only for entries that say they take part (StartupNotify=true, or a
// StartupWMClass the window manager can match): for the others nobody would end the sequence
// and the busy pointer would stay until it times out.
// Returns a new reference (g_object_unref); `connection` may be null (no X: no ids) and must
// outlive the context.
[[nodiscard]] GAppLaunchContext* makeLaunchContext(X11Connection* connection);

}  // namespace startup_notification
}  // namespace tb
