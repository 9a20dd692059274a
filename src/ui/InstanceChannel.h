#pragma once

#include "base/Result.h"
#include "base/Time.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace tb {

// The one Tilebloom per user and the way later starts talk to it: a Unix-domain socket in a folder
// only the user can enter ($XDG_RUNTIME_DIR, else /tmp/tilebloom-<uid>). A request is one line;
// the reply is lines of text ending with an empty line. The running instance serves only
// connections whose peer is the same user (checked with the socket's peer credentials). Plain
// POSIX sockets watched by the event loop: the toolkit's network library, with the libraries it
// pulls in, would cost every start its loading time for this one socket. Main thread only, except
// send(), which blocks and needs no event loop.
class InstanceChannel final : public QObject {
    Q_OBJECT
public:
    // The reply lines to a request, or none for a request the instance does not know.
    using Handler = std::function<std::optional<QStringList>(const QString& request)>;

    struct Reply {
        enum class Outcome {
            answered,    // `lines` holds the reply
            noInstance,  // nothing listens at the socket
            noAnswer,    // connected, but the reply did not come (see `problem`)
        };
        Outcome outcome = Outcome::noInstance;
        QStringList lines;
        QString problem;
    };

    enum class Claim {
        listening,            // this instance serves the socket from now on
        anotherInstanceRuns,  // a live instance answers there: talk to it instead
    };

    // "<private folder>/tilebloom.socket", the folder made or checked first.
    [[nodiscard]] static Result<QString> defaultSocketPath();
    // Makes the folder (mode 0700) when it is missing. An existing one must be a real folder,
    // not a symbolic link, owned by us; one that others could enter is closed to them.
    [[nodiscard]] static std::optional<Error> ensurePrivateDirectory(const QString& path);

    // Connects to the instance at `socketPath`, sends `request` and reads the reply. Blocks.
    [[nodiscard]] static Reply send(const QString& socketPath, const QString& request, Duration connectTimeout,
                                    Duration replyTimeout);

    explicit InstanceChannel(Handler handler, QObject* parent = nullptr);
    ~InstanceChannel() override;
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Becomes the instance at `socketPath` unless a live one answers there. A socket file that
    // nobody answers (left by a crash) is replaced. Starts racing at the same moment are
    // serialised by a lock file beside the socket, so exactly one of them listens.
    [[nodiscard]] Result<Claim> claim(const QString& socketPath);
    [[nodiscard]] bool isListening() const;

    // Connections from this user only are served (the current user unless set; tests change it).
    void setServedUser(uid_t uid) { servedUser_ = uid; }

private:
    class Connection;

    void acceptConnections();
    void serve(int fd);
    void readRequest(Connection* connection);
    static void writeReply(Connection* connection);

    Handler handler_;
    uid_t servedUser_;
    int listeningFd_ = -1;
    std::unique_ptr<QSocketNotifier> pendingConnections_;
    // The socket file as this instance bound it: removed on the way out only while it is still
    // this one, never a later instance's that replaced it.
    QString socketPath_;
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
};

}  // namespace tb
