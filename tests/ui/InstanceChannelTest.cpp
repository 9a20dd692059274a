#include "ui/InstanceChannel.h"

#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace tb {
namespace {

using Outcome = InstanceChannel::Reply::Outcome;

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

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
    EXPECT_EQ(served, (QStringList{"state", "toggle", "dance", ""}));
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
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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
