// tilebloom: the program people and desktops start. When the command line is a request for the
// Tilebloom already running (a plain start, --toggle, --show…) it passes the request along and
// prints the reply; otherwise, or when nothing runs, it becomes the launcher program, which reads
// the whole command line and starts. It links nothing but the C++ library, so a summoned launcher
// does not wait for the toolkit to load in a process that only forwards one line.

#include "app/InstanceProtocol.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace protocol = tb::instance_protocol;
using Clock = std::chrono::steady_clock;

// The socket of the running instance, when its folder is there and private. A folder that is
// missing or unsafe is left to the launcher, which makes it or says what is wrong.
std::optional<std::string> socketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime != nullptr && runtime[0] == '/' && protocol::isPrivateFolder(runtime)) {
        folder = runtime;
    } else {
        folder = "/tmp/tilebloom-" + std::to_string(geteuid());
        if (!protocol::isPrivateFolder(folder.c_str())) {
            return std::nullopt;
        }
    }
    return folder + "/" + std::string(protocol::kSocketName);
}

void printError(std::string_view problem) {
    std::fprintf(stderr, "tilebloom: %.*s\n", static_cast<int>(problem.size()), problem.data());
}

// Sends `request` to the running instance and prints its reply; the exit status, or none when
// nothing listens (nothing was sent, so the launcher may start and ask again).
std::optional<int> forward(std::string_view request) {
    const auto path = socketPath();
    sockaddr_un address{};
    if (!path || path->size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    // A full backlog (an instance too busy to accept) answers EAGAIN: try again until the deadline.
    const auto connectDeadline = Clock::now() + protocol::kConnectTimeout;
    while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return std::nullopt;
        }
        if (protocol::millisecondsLeft(connectDeadline) == 0) {
            printError(protocol::kNotAccepting);
            return 1;
        }
        pollfd writable{fd, POLLOUT, 0};
        poll(&writable, 1, std::min(10, protocol::millisecondsLeft(connectDeadline)));
    }

    const auto replyDeadline = Clock::now() + protocol::kReplyTimeout;
    std::string line(request);
    line += '\n';
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t written = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd writable{fd, POLLOUT, 0};
            if (poll(&writable, 1, protocol::millisecondsLeft(replyDeadline)) == 0) {
                printError(protocol::kNoAnswerInTime);
                return 1;
            }
        } else {
            printError(protocol::kClosedWithoutAnswer);
            return 1;
        }
    }

    // The reply ends with an empty line.
    std::string received;
    const auto complete = [&received] { return received.starts_with('\n') || received.find("\n\n") != std::string::npos; };
    while (!complete()) {
        char buffer[4096];
        const ssize_t count = read(fd, buffer, sizeof(buffer));
        if (count > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            printError(protocol::kClosedWithoutAnswer);
            return 1;
        } else if (errno == EAGAIN || errno == EINTR) {
            pollfd readable{fd, POLLIN, 0};
            if (protocol::millisecondsLeft(replyDeadline) == 0 || poll(&readable, 1, protocol::millisecondsLeft(replyDeadline)) == 0) {
                printError(protocol::kNoAnswerInTime);
                return 1;
            }
        } else {
            printError(protocol::kClosedWithoutAnswer);
            return 1;
        }
    }
    received.resize(received.starts_with('\n') ? 0 : received.find("\n\n"));
    if (!received.empty()) {
        received += '\n';
        std::fwrite(received.data(), 1, received.size(), stdout);
    }
    return received.starts_with("error:") ? 1 : 0;
}

// The launcher program: installed in <prefix>/libexec beside this program's <prefix>/bin, or in
// the same folder in a build tree.
std::optional<std::string> launcherPath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    const std::string self(buffer.data(), static_cast<std::size_t>(length));
    const std::string folder = self.substr(0, self.rfind('/'));
    for (const std::string& candidate : {folder + "/../libexec/tilebloom-launcher", folder + "/tilebloom-launcher"}) {
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (const auto request = protocol::directRequest(arguments)) {
        if (const auto status = forward(*request)) {
            return *status;
        }
    }
    std::fflush(stdout);
    const auto launcher = launcherPath();
    if (!launcher) {
        printError("the launcher program (tilebloom-launcher) is not installed beside this one");
        return 1;
    }
    execv(launcher->c_str(), argv);
    const std::string problem = "cannot start " + *launcher + ": " + std::strerror(errno);
    printError(problem);
    return 1;
}
