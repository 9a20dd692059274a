#include "ui/InstanceChannel.h"

#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>

#include <gtest/gtest.h>

namespace tb {
namespace {

using Outcome = InstanceChannel::Reply::Outcome;

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    return address;
}

// Lets this thread's event loop (the instance) work until `done` holds; false when it does not
// before the deadline. Connections the instance let go are destroyed on the way.
bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The descriptors this process holds: the instance's connections among them.
qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

// Well beyond what a socket buffers, so the instance cannot write it in one go.
QStringList bigReply() {
    QStringList lines;
    for (int i = 0; i < 20'000; ++i) {
        lines << QStringLiteral("line %1 ").arg(i) + QString(60, QLatin1Char('y'));
    }
    return lines;
}

// A client that sends bytes as it is told, on this thread, for what send() never does: a line in
// pieces, half a line, leaving without reading.
class RawClient {
public:
    explicit RawClient(const QString& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const sockaddr_un address = addressOf(path);
        connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     fcntl(fd_, F_SETFL, O_NONBLOCK) == 0;
    }
    ~RawClient() { leave(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    [[nodiscard]] bool write(const QByteArray& bytes) const {
        return ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // The instance has read everything written so far.
    [[nodiscard]] bool allRead() const {
        int unread = -1;
        return ioctl(fd_, SIOCOUTQ, &unread) == 0 && unread == 0;
    }
    [[nodiscard]] bool replyStarted() const {
        pollfd readable{fd_, POLLIN, 0};
        return poll(&readable, 1, 0) > 0;
    }
    // Everything the instance sends until it closes the connection.
    [[nodiscard]] QByteArray readToEnd() const {
        QByteArray received;
        const bool closed = serveUntil([&] {
            char buffer[4096];
            ssize_t count = 0;
            while ((count = recv(fd_, buffer, sizeof buffer, 0)) > 0) {
                received.append(buffer, count);
            }
            return count == 0;
        });
        EXPECT_TRUE(closed) << "the instance kept the connection open";
        return received;
    }
    void leave() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

class InstanceChannelTest : public ::testing::Test {
protected:
    // Sends from another thread (the client blocks) while this thread serves; waits at most 10 s.
    InstanceChannel::Reply request(const QString& text, const QString& path = {}) {
        auto pending = std::async(std::launch::async, [target = path.isEmpty() ? socketPath : path, text] {
            return InstanceChannel::send(target, text, seconds(1), seconds(5));
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pending.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        return pending.get();
    }

    // Answers "state" with two lines, "toggle" with nothing, and nothing else.
    static std::optional<QStringList> answer(const QString& request) {
        if (request == QLatin1String("state")) {
            return QStringList{QStringLiteral("page=1/2 search=\"\""), QStringLiteral("window=shown icons=3/3")};
        }
        if (request == QLatin1String("toggle")) {
            return QStringList{};
        }
        if (request == QLatin1String("big")) {
            return bigReply();
        }
        return std::nullopt;
    }

    QTemporaryDir folder;
    QString socketPath = folder.path() + QStringLiteral("/tilebloom.socket");
    QStringList served;
    InstanceChannel channel{[this](const QString& request) {
        served << request;
        return answer(request);
    }};
};

TEST_F(InstanceChannelTest, TheRunningInstanceAnswersEachRequestWithItsLines) {
    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    EXPECT_EQ(modeOf(socketPath) & 077, 0u) << "the socket is for its user only";

    const struct {
        QString request;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("state"), {QStringLiteral("page=1/2 search=\"\""), QStringLiteral("window=shown icons=3/3")}},
        {QStringLiteral("toggle"), {}},
        {QStringLiteral("big"), bigReply()},
        {QStringLiteral("dance"), {kUnknownRequestReply}},
        {QStringLiteral(""), {kUnknownRequestReply}},
        {QString(kInstanceRequestLimit + 1, QLatin1Char('x')), {QStringLiteral("error: request too long")}},
    };
    for (const auto& c : cases) {
        const auto reply = request(c.request);
        EXPECT_EQ(reply.outcome, Outcome::answered) << c.request.toStdString() << ": " << reply.problem.toStdString();
        EXPECT_EQ(reply.lines, c.lines) << c.request.toStdString();
    }
    // The over-long request never reached the handler.
    EXPECT_EQ(served, (QStringList{"state", "toggle", "big", "dance", ""}));
}

TEST_F(InstanceChannelTest, ARequestArrivingInPiecesIsAnsweredOnceTheLineIsWhole) {
    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    const QByteArray longest(kInstanceRequestLimit, 'x');
    const struct {
        QList<QByteArray> pieces;
        QByteArray reply;
        QStringList served;
    } cases[] = {
        {{"sta", "te\r", "\n"}, "page=1/2 search=\"\"\nwindow=shown icons=3/3\n\n", {"state"}},
        // One request per connection: what follows the first line is not served.
        {{"tog", "gle\nstate\n"}, "\n", {"toggle"}},
        // The longest request there may be, its line break split from the carriage return.
        {{longest + '\r', "\n"}, kUnknownRequestReply.toUtf8() + "\n\n", {QString::fromLatin1(longest)}},
        // Too long is known before the line ends, however it arrives.
        {{QByteArray(200, 'x'), QByteArray(100, 'x')}, "error: request too long\n\n", {}},
        {{longest + 'x'}, "error: request too long\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.join('|').left(40).toStdString());
        served.clear();
        RawClient client(socketPath);
        ASSERT_TRUE(client.connected());
        for (qsizetype i = 0; i < c.pieces.size(); ++i) {
            ASSERT_TRUE(client.write(c.pieces[i]));
            if (i + 1 < c.pieces.size()) {
                ASSERT_TRUE(serveUntil([&] { return client.allRead(); })) << "piece " << i << " was not read";
                EXPECT_FALSE(client.replyStarted()) << "answered before the line was whole, after piece " << i;
            }
        }
        EXPECT_EQ(client.readToEnd(), c.reply);
        EXPECT_EQ(served, c.served);
    }
}

TEST_F(InstanceChannelTest, AClientThatLeavesEarlyCostsTheInstanceNothing) {
    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    const qsizetype before = openDescriptors();
    const struct {
        const char* what;
        QByteArray sent;
        QStringList served;
    } cases[] = {
        {"half a request", "sta", {}},
        // The instance writes into a connection nobody reads any more: no signal may end it.
        {"a whole request", "state\n", {"state"}},
        {"a reply too big to be written at once", "big\n", {"big"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        served.clear();
        auto client = std::make_unique<RawClient>(socketPath);
        ASSERT_TRUE(client->connected());
        ASSERT_TRUE(client->write(c.sent));
        ASSERT_TRUE(serveUntil([&] { return client->allRead() && served.size() == c.served.size(); }));
        client.reset();
        EXPECT_EQ(served, c.served);
        // Let go at once, not only when a connection that sends nothing times out.
        EXPECT_TRUE(serveUntil([&] { return openDescriptors() == before; },
                               std::chrono::duration_cast<std::chrono::milliseconds>(kInstanceIdleTimeout / 2)))
            << openDescriptors() - before << " descriptors still open";
    }
    EXPECT_EQ(request(QStringLiteral("state")).outcome, Outcome::answered);
}

TEST_F(InstanceChannelTest, ASecondStartFindsTheFirstAndNothingAnswersWhereNothingRuns) {
    EXPECT_EQ(request(QStringLiteral("state")).outcome, Outcome::noInstance);

    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    InstanceChannel second{[](const QString&) { return std::optional<QStringList>(QStringList{"second"}); }};
    EXPECT_EQ(second.claim(socketPath).value(), InstanceChannel::Claim::anotherInstanceRuns);
    EXPECT_FALSE(second.isListening());
    // The first instance still serves: the second did not take the socket away.
    EXPECT_EQ(request(QStringLiteral("state")).lines.size(), 2);
}

TEST_F(InstanceChannelTest, ASocketLeftByACrashedInstanceIsReplaced) {
    // A bound socket whose process is gone: the file stays, nobody accepts.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_un address = addressOf(socketPath);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(socketPath));
    EXPECT_EQ(request(QStringLiteral("state")).outcome, Outcome::noInstance);

    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    EXPECT_EQ(request(QStringLiteral("state")).outcome, Outcome::answered);
}

TEST_F(InstanceChannelTest, ConnectionsFromAnotherUserAreDroppedUnanswered) {
    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    channel.setServedUser(geteuid() + 1);
    const auto reply = request(QStringLiteral("toggle"));
    EXPECT_EQ(reply.outcome, Outcome::noAnswer);
    EXPECT_TRUE(reply.lines.isEmpty());
    EXPECT_TRUE(served.isEmpty());
    // Only that connection was refused; the instance still serves its user.
    channel.setServedUser(geteuid());
    EXPECT_EQ(request(QStringLiteral("toggle")).outcome, Outcome::answered);
}

TEST_F(InstanceChannelTest, AProcessOfAnotherUserIsRefusedEvenWhereItCanReachTheSocket) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to connect as another user";
    }
    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    // A folder and socket opened to everybody, as a careless shared runtime folder would be.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(socketPath).constData(), 0666), 0);
    const sockaddr_un address = addressOf(socketPath);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls safe after fork() in a process with threads. Exit status: 0 refused
        // unanswered, 1 answered, 2 could not connect.
        constexpr uid_t nobody = 65534;
        if (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0) {
            _exit(2);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            _exit(2);
        }
        [[maybe_unused]] const ssize_t written = ::send(fd, "toggle\n", 7, MSG_NOSIGNAL);
        char byte = 0;
        _exit(read(fd, &byte, 1) > 0 ? 1 : 0);
    }
    int status = -1;
    const bool ended = serveUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the other user's connection was kept open";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 1 ? "answered" : "could not connect");
    EXPECT_TRUE(served.isEmpty());
}

TEST_F(InstanceChannelTest, AnEndingInstanceRemovesItsSocketButNeverItsSuccessors) {
    auto first = std::make_unique<InstanceChannel>([](const QString&) { return std::optional<QStringList>(); });
    ASSERT_EQ(first->claim(socketPath).value(), InstanceChannel::Claim::listening);
    first.reset();
    EXPECT_FALSE(QFile::exists(socketPath));

    // Its socket file deleted under it (a cleaner of /tmp): the next start cannot find it and
    // becomes the instance. When the first one ends, the second must stay reachable.
    first = std::make_unique<InstanceChannel>([](const QString&) { return std::optional<QStringList>(); });
    ASSERT_EQ(first->claim(socketPath).value(), InstanceChannel::Claim::listening);
    ASSERT_TRUE(QFile::remove(socketPath));
    ASSERT_EQ(channel.claim(socketPath).value(), InstanceChannel::Claim::listening);
    first.reset();
    EXPECT_EQ(request(QStringLiteral("state")).outcome, Outcome::answered);
}

TEST(InstanceChannelFolderTest, TheSocketFolderIsMadePrivateOrRefused) {
    QTemporaryDir root;
    const QString missing = root.path() + QStringLiteral("/made");
    EXPECT_FALSE(InstanceChannel::ensurePrivateDirectory(missing));
    EXPECT_EQ(modeOf(missing), 0700u);

    // Ours but open to others (an old umask, a careless chmod): closed again.
    const QString open = root.path() + QStringLiteral("/open");
    ASSERT_EQ(mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_FALSE(InstanceChannel::ensurePrivateDirectory(open));
    EXPECT_EQ(modeOf(open), 0700u);

    // A link, even to a private folder of ours, could be swapped for one to someone else's.
    const QString link = root.path() + QStringLiteral("/link");
    ASSERT_EQ(symlink(QFile::encodeName(missing).constData(), QFile::encodeName(link).constData()), 0);
    const auto linkProblem = InstanceChannel::ensurePrivateDirectory(link);
    ASSERT_TRUE(linkProblem);
    EXPECT_TRUE(linkProblem->message.contains(QStringLiteral("not a folder"))) << linkProblem->message.toStdString();

    const QString file = root.path() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(InstanceChannel::ensurePrivateDirectory(file));

    // Someone else's folder, even a private one, is never used (or changed).
    QString foreign = QStringLiteral("/");
    if (geteuid() == 0) {
        foreign = root.path() + QStringLiteral("/foreign");
        ASSERT_EQ(mkdir(QFile::encodeName(foreign).constData(), 0755), 0);
        ASSERT_EQ(chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }
    const mode_t foreignMode = modeOf(foreign);
    const auto foreignProblem = InstanceChannel::ensurePrivateDirectory(foreign);
    ASSERT_TRUE(foreignProblem);
    EXPECT_TRUE(foreignProblem->message.contains(QStringLiteral("another user")))
        << foreignProblem->message.toStdString();
    EXPECT_EQ(modeOf(foreign), foreignMode);
}

TEST(InstanceChannelFolderTest, TheSessionRuntimeFolderIsUsedOnlyWhenItIsPrivate) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(InstanceChannel::defaultSocketPath().value(), runtime.path() + QStringLiteral("/tilebloom.socket"));

    // A runtime folder others can enter is not trusted; the private fallback is used instead.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    const auto fallback = InstanceChannel::defaultSocketPath();
    ASSERT_TRUE(fallback.ok()) << fallback.error().message.toStdString();
    EXPECT_EQ(fallback.value(), QStringLiteral("/tmp/tilebloom-%1/tilebloom.socket").arg(geteuid()));
    EXPECT_EQ(modeOf(QStringLiteral("/tmp/tilebloom-%1").arg(geteuid())), 0700u);
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace tb
