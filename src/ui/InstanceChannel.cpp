#include "ui/InstanceChannel.h"

#include "app/CommandLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tb {
namespace {

int milliseconds(Duration duration) {
    return static_cast<int>(duration.count() / 1'000'000);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder fit to hold our socket as it is: a real folder (no link), ours, closed to others.
QString protocolText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isPrivateFolder(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// Holds an exclusive lock on a file for as long as it lives.
class FileLock {
public:
    explicit FileLock(const QString& path)
        : fd_(open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ < 0) {
            error_ = errno;
        } else if (flock(fd_, LOCK_EX) != 0) {
            error_ = errno;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            close(fd_);  // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    [[nodiscard]] int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

}  // namespace

std::optional<Error> InstanceChannel::ensurePrivateDirectory(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        return Error{QStringLiteral("cannot create the folder %1: %2").arg(path, systemError(errno))};
    }
    // Opened without following a link, so what is checked and closed is the folder itself and
    // not what a link placed there by someone else points at.
    const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            return Error{QStringLiteral("%1 is not a folder (a link or a file is in its place); remove it").arg(path)};
        }
        return Error{QStringLiteral("cannot open the folder %1: %2").arg(path, systemError(errno))};
    }
    struct stat info {};
    std::optional<Error> problem;
    if (fstat(fd, &info) != 0) {
        problem = Error{QStringLiteral("cannot inspect the folder %1: %2").arg(path, systemError(errno))};
    } else if (info.st_uid != geteuid()) {
        problem = Error{QStringLiteral("the folder %1 belongs to another user").arg(path)};
    } else if ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
        problem = Error{QStringLiteral("cannot close the folder %1 to other users: %2").arg(path, systemError(errno))};
    }
    close(fd);
    return problem;
}

Result<QString> InstanceChannel::defaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        return runtime + QStringLiteral("/tilebloom.socket");
    }
    // Without a session's runtime folder: a private folder of our own in /tmp.
    const QString folder = QStringLiteral("/tmp/tilebloom-%1").arg(geteuid());
    if (auto problem = ensurePrivateDirectory(folder)) {
        return *problem;
    }
    return folder + QStringLiteral("/tilebloom.socket");
}

InstanceChannel::Reply InstanceChannel::send(const QString& socketPath, const QString& request, Duration connectTimeout,
                                             Duration replyTimeout) {
    Reply reply;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(milliseconds(connectTimeout))) {
        if (socket.error() == QLocalSocket::SocketTimeoutError) {
            reply.outcome = Reply::Outcome::noAnswer;
            reply.problem = protocolText(instance_protocol::kNotAccepting);
        } else {
            reply.outcome = Reply::Outcome::noInstance;
            reply.problem = socket.errorString();
        }
        return reply;
    }
    reply.outcome = Reply::Outcome::noAnswer;
    socket.write(request.toUtf8() + '\n');
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray received;
    const auto complete = [&received] { return received.startsWith('\n') || received.contains("\n\n"); };
    while (!complete()) {
        if (socket.bytesAvailable() == 0) {
            const qint64 left = milliseconds(replyTimeout) - elapsed.elapsed();
            if (left > 0) {
                socket.waitForReadyRead(static_cast<int>(left));
            }
            if (socket.bytesAvailable() == 0) {
                reply.problem = socket.state() == QLocalSocket::UnconnectedState
                                    ? protocolText(instance_protocol::kClosedWithoutAnswer)
                                    : protocolText(instance_protocol::kNoAnswerInTime);
                return reply;
            }
        }
        received += socket.readAll();
    }
    received.truncate(received.startsWith('\n') ? 0 : received.indexOf("\n\n"));
    reply.outcome = Reply::Outcome::answered;
    if (!received.isEmpty()) {
        reply.lines = QString::fromUtf8(received).split(QLatin1Char('\n'));
    }
    return reply;
}

InstanceChannel::InstanceChannel(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), servedUser_(geteuid()) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::isListening() const {
    return server_ && server_->isListening();
}

Result<InstanceChannel::Claim> InstanceChannel::claim(const QString& socketPath) {
    const QString lockPath = QFileInfo(socketPath).absolutePath() + QStringLiteral("/tilebloom.lock");
    const FileLock lock(lockPath);
    if (lock.error() != 0) {
        return Error{QStringLiteral("cannot lock %1: %2").arg(lockPath, systemError(lock.error()))};
    }
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(milliseconds(kInstanceConnectTimeout))) {
            probe.abort();
            return Claim::anotherInstanceRuns;
        }
    }
    // Nobody answers: whatever is at the path is left over from an instance that ended without
    // cleaning up. Under the lock, no other start can be listening there meanwhile.
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        return Error{QStringLiteral("cannot listen at %1: %2").arg(socketPath, server->errorString())};
    }
    connect(server.get(), &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    server_ = std::move(server);
    return Claim::listening;
}

void InstanceChannel::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        serve(socket);
    }
}

void InstanceChannel::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The socket folder is private already; the peer's credentials make sure that another user
    // who could reach the socket some other way (a shared runtime folder) cannot drive us.
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != servedUser_) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    QTimer::singleShot(milliseconds(kInstanceIdleTimeout), socket, [socket] { socket->abort(); });
    readRequest(socket);
}

void InstanceChannel::readRequest(QLocalSocket* socket) {
    if (socket->property("answered").toBool()) {
        return;
    }
    QStringList reply;
    if (socket->canReadLine()) {
        QByteArray line = socket->readLine(kInstanceRequestLimit + 2);
        if (line.endsWith('\n')) {
            line.chop(1);
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.size() > kInstanceRequestLimit) {
            reply << QStringLiteral("error: request too long");
        } else {
            reply = handler_(QString::fromUtf8(line)).value_or(QStringList{kUnknownRequestReply});
        }
    } else if (socket->bytesAvailable() > kInstanceRequestLimit) {
        reply << QStringLiteral("error: request too long");
    } else {
        return;  // the rest of the line is still on its way
    }
    // One request per connection.
    socket->setProperty("answered", true);
    writeReply(socket, reply);
    socket->disconnectFromServer();
}

void InstanceChannel::writeReply(QLocalSocket* socket, const QStringList& lines) {
    QByteArray bytes;
    for (QString line : lines) {
        // An empty line ends the reply, so a line never is one and never holds a line break.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!line.isEmpty()) {
            bytes += line.toUtf8() + '\n';
        }
    }
    bytes += '\n';
    socket->write(bytes);
    socket->flush();
}

}  // namespace tb
