#include "ui/InstanceChannel.h"

#include "app/CommandLine.h"
#include "app/InstanceProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

namespace tb {
namespace {

using Clock = std::chrono::steady_clock;

int milliseconds(Duration duration) {
    return static_cast<int>(duration.count() / 1'000'000);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString protocolText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isPrivateFolder(const QString& path) {
    return instance_protocol::isPrivateFolder(QFile::encodeName(path).constData());
}

// Closes its descriptor when it goes.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    [[nodiscard]] int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// Holds an exclusive lock on a file for as long as it lives.
class FileLock {
public:
    explicit FileLock(const QString& path)
        : fd_(open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (!fd_.valid()) {
            error_ = errno;
            return;
        }
        while (flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }

    [[nodiscard]] int error() const { return error_; }

private:
    UniqueFd fd_;  // closing it releases the lock
    int error_ = 0;
};

QString lockPathBeside(const QString& socketPath) {
    return QFileInfo(socketPath).absolutePath() + QStringLiteral("/tilebloom.lock");
}

// The address of the socket file at `path`; nothing for a path the address cannot hold.
std::optional<sockaddr_un> socketAddress(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    if (encoded.isEmpty() || encoded.contains('\0') ||
        static_cast<std::size_t>(encoded.size()) >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return address;
}

// Waits until `fd` is ready for `events` (or has failed, which the next call reports); false
// once the deadline passes first.
bool waitUntilReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = poll(&watched, 1, instance_protocol::millisecondsLeft(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

struct ConnectAttempt {
    enum class Outcome {
        connected,     // `fd` is the connection, not blocking
        noInstance,    // nobody listens; `error` says why
        notAccepting,  // somebody listens but took no connection before the deadline
    };
    Outcome outcome = Outcome::noInstance;
    UniqueFd fd;
    int error = 0;
};

// Connects to the socket at `path`. A listener that does not accept fast enough to keep room in
// its queue is waited for until `timeout`; one that is not there at all is reported at once.
ConnectAttempt connectWithin(const QString& path, Duration timeout) {
    ConnectAttempt result;
    const auto address = socketAddress(path);
    if (!address) {
        result.error = ENAMETOOLONG;
        return result;
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        result.error = errno;
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // A blocking connect to a full queue waits for room, for at most the send timeout, and
        // is woken as soon as the listener accepts.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.outcome = ConnectAttempt::Outcome::notAccepting;
            return result;
        }
        const timeval wait{static_cast<time_t>(left / 1'000'000), static_cast<suseconds_t>(left % 1'000'000)};
        setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN) {
            result.outcome = ConnectAttempt::Outcome::notAccepting;
            return result;
        }
        result.error = errno;
        return result;
    }
    if (fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        result.error = errno;
        return result;
    }
    result.outcome = ConnectAttempt::Outcome::connected;
    result.fd = std::move(fd);
    return result;
}

// The reply as sent: each line once, an empty line at the end.
QByteArray replyBytes(const QStringList& lines) {
    QByteArray bytes;
    for (QString line : lines) {
        // An empty line ends the reply, so a line never is one and never holds a line break.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!line.isEmpty()) {
            bytes += line.toUtf8() + '\n';
        }
    }
    bytes += '\n';
    return bytes;
}

const QString kRequestTooLongReply = QStringLiteral("error: request too long");

}  // namespace

// One client's connection to the running instance: its request as it arrives, then the reply
// until it is all sent. Goes by itself when it is done or dropped.
class InstanceChannel::Connection final : public QObject {
public:
    Connection(UniqueFd socket, QObject* parent)
        : QObject(parent),
          fd(std::move(socket)),
          readable(fd.get(), QSocketNotifier::Read, this),
          writable(fd.get(), QSocketNotifier::Write, this) {
        writable.setEnabled(false);
        idle.setSingleShot(true);
    }

    // Ends the connection at once; the object itself goes once its event is handled.
    void drop() {
        if (!fd.valid()) {
            return;
        }
        // Unwatched before it is closed, so the event loop never polls a descriptor that is gone.
        readable.setEnabled(false);
        writable.setEnabled(false);
        idle.stop();
        fd.reset();
        deleteLater();
    }

    UniqueFd fd;
    QSocketNotifier readable;
    QSocketNotifier writable;
    QTimer idle;
    QByteArray received;
    QByteArray reply;
    qsizetype sent = 0;
};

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
    const auto attempt = connectWithin(socketPath, connectTimeout);
    if (attempt.outcome == ConnectAttempt::Outcome::notAccepting) {
        reply.outcome = Reply::Outcome::noAnswer;
        reply.problem = protocolText(instance_protocol::kNotAccepting);
        return reply;
    }
    if (attempt.outcome == ConnectAttempt::Outcome::noInstance) {
        reply.problem = systemError(attempt.error);
        return reply;
    }
    const int fd = attempt.fd.get();
    reply.outcome = Reply::Outcome::noAnswer;
    const auto deadline = Clock::now() + replyTimeout;

    const QByteArray line = request.toUtf8() + '\n';
    for (qsizetype sent = 0; sent < line.size();) {
        const ssize_t written =
            ::send(fd, line.constData() + sent, static_cast<std::size_t>(line.size() - sent), MSG_NOSIGNAL);
        if (written >= 0) {
            sent += written;
        } else if (errno == EAGAIN) {
            if (!waitUntilReady(fd, POLLOUT, deadline)) {
                reply.problem = protocolText(instance_protocol::kNoAnswerInTime);
                return reply;
            }
        } else if (errno != EINTR) {
            break;  // the instance hung up: whatever it said before is still read below
        }
    }

    // The reply ends with an empty line: a line break first, or two in a row.
    QByteArray received;
    qsizetype searchedUpTo = 0;
    const auto complete = [&] {
        if (received.startsWith('\n')) {
            return true;
        }
        const qsizetype end = received.indexOf("\n\n", std::max<qsizetype>(searchedUpTo - 1, 0));
        searchedUpTo = received.size();
        return end >= 0;
    };
    while (!complete()) {
        char buffer[4096];
        const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            received.append(buffer, count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            if (!waitUntilReady(fd, POLLIN, deadline)) {
                reply.problem = protocolText(instance_protocol::kNoAnswerInTime);
                return reply;
            }
        } else {
            reply.problem = protocolText(instance_protocol::kClosedWithoutAnswer);
            return reply;
        }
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

InstanceChannel::~InstanceChannel() {
    if (listeningFd_ < 0) {
        return;
    }
    pendingConnections_.reset();
    close(listeningFd_);
    // Under the lock, so a start that is replacing our socket this moment is not undone.
    const FileLock lock(lockPathBeside(socketPath_));
    const QByteArray encoded = QFile::encodeName(socketPath_);
    struct stat info {};
    if (lstat(encoded.constData(), &info) == 0 && info.st_dev == socketDevice_ && info.st_ino == socketInode_) {
        unlink(encoded.constData());
    }
}

bool InstanceChannel::isListening() const {
    return listeningFd_ >= 0;
}

Result<InstanceChannel::Claim> InstanceChannel::claim(const QString& socketPath) {
    const QString lockPath = lockPathBeside(socketPath);
    const FileLock lock(lockPath);
    if (lock.error() != 0) {
        return Error{QStringLiteral("cannot lock %1: %2").arg(lockPath, systemError(lock.error()))};
    }
    // An instance too busy to take the connection in time still runs: taking its socket away
    // would leave two instances, one that nobody can reach.
    if (connectWithin(socketPath, kInstanceConnectTimeout).outcome != ConnectAttempt::Outcome::noInstance) {
        return Claim::anotherInstanceRuns;
    }
    const auto address = socketAddress(socketPath);
    if (!address) {
        return Error{QStringLiteral("cannot listen at %1: the path is too long for a socket").arg(socketPath)};
    }
    const auto failure = [&socketPath](int error) {
        return Error{QStringLiteral("cannot listen at %1: %2").arg(socketPath, systemError(error))};
    };
    // Nobody answers: whatever is at the path is left over from an instance that ended without
    // cleaning up. Under the lock, no other start can be listening there meanwhile.
    const QByteArray encoded = QFile::encodeName(socketPath);
    if (unlink(encoded.constData()) != 0 && errno != ENOENT) {
        return failure(errno);
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        return failure(errno);
    }
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return failure(errno);
    }
    // Nobody can connect before listen(), so the file is for its user only before anyone can use it.
    struct stat info {};
    if (chmod(encoded.constData(), 0600) != 0 || lstat(encoded.constData(), &info) != 0 ||
        listen(fd.get(), SOMAXCONN) != 0) {
        const int error = errno;
        unlink(encoded.constData());
        return failure(error);
    }
    listeningFd_ = fd.release();  // closed by the destructor
    socketPath_ = socketPath;
    socketDevice_ = info.st_dev;
    socketInode_ = info.st_ino;
    pendingConnections_ = std::make_unique<QSocketNotifier>(listeningFd_, QSocketNotifier::Read);
    connect(pendingConnections_.get(), &QSocketNotifier::activated, this, &InstanceChannel::acceptConnections);
    return Claim::listening;
}

void InstanceChannel::acceptConnections() {
    for (;;) {
        const int fd = accept4(listeningFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            serve(fd);
        } else if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        } else if (errno == EAGAIN) {
            return;
        } else {
            // Out of descriptors or memory: the client stays queued. Looking again at once would
            // spin; once a waiting client has given up connecting, something may have been freed.
            pendingConnections_->setEnabled(false);
            QTimer::singleShot(milliseconds(kInstanceConnectTimeout), this, [this] {
                if (pendingConnections_) {
                    pendingConnections_->setEnabled(true);
                }
            });
            return;
        }
    }
}

void InstanceChannel::serve(int fd) {
    UniqueFd socket(fd);
    // The socket folder is private already; the peer's credentials make sure that another user
    // who could reach the socket some other way (a shared runtime folder) cannot drive us.
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != servedUser_) {
        return;  // closed unanswered
    }
    auto* connection = new Connection(std::move(socket), this);
    connect(&connection->readable, &QSocketNotifier::activated, connection,
            [this, connection] { readRequest(connection); });
    connect(&connection->writable, &QSocketNotifier::activated, connection, [connection] { writeReply(connection); });
    // A client that sends no whole request, or does not take its reply, holds nothing for long.
    connect(&connection->idle, &QTimer::timeout, connection, [connection] { connection->drop(); });
    connection->idle.start(milliseconds(kInstanceIdleTimeout));
    readRequest(connection);
}

void InstanceChannel::readRequest(Connection* connection) {
    for (;;) {
        char buffer[512];
        const ssize_t count = recv(connection->fd.get(), buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            return;  // the rest of the line is still on its way
        }
        if (count <= 0) {
            connection->drop();  // gone before a whole request: nobody to answer
            return;
        }
        connection->received.append(buffer, count);
        const qsizetype end = connection->received.indexOf('\n');
        QByteArray line = end >= 0 ? connection->received.left(end) : connection->received;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const bool tooLong = line.size() > kInstanceRequestLimit;
        if (!tooLong && end < 0) {
            continue;
        }
        // One request per connection: nothing more is read from it. Nor is it dropped while the
        // handler runs, which may run an event loop of its own.
        connection->readable.setEnabled(false);
        connection->idle.stop();
        const QStringList reply = tooLong
                                      ? QStringList{kRequestTooLongReply}
                                      : handler_(QString::fromUtf8(line)).value_or(QStringList{kUnknownRequestReply});
        connection->reply = replyBytes(reply);
        connection->idle.start(milliseconds(kInstanceIdleTimeout));
        writeReply(connection);
        return;
    }
}

void InstanceChannel::writeReply(Connection* connection) {
    QByteArray& reply = connection->reply;
    while (connection->sent < reply.size()) {
        const ssize_t written =
            ::send(connection->fd.get(), reply.constData() + connection->sent,
                   static_cast<std::size_t>(reply.size() - connection->sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written >= 0) {
            connection->sent += written;
        } else if (errno == EAGAIN) {
            connection->writable.setEnabled(true);  // the rest once the client has read some
            return;
        } else if (errno != EINTR) {
            break;  // the client left without reading its reply
        }
    }
    connection->drop();
}

}  // namespace tb
