#pragma once

#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

namespace tb {

// Runs `body` in a child process whose files cannot grow past `bytes`: a write beyond that
// fails part-way (EFBIG), as it would on a full disk. Returns what `body` returned, or nothing
// when the child did not finish normally. Keep `body` small: it runs in a forked copy.
inline std::optional<QString> inChildWithFileSizeLimit(rlim_t bytes, const std::function<QString()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of killing the process
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        const QByteArray result = body().toUtf8();
        const bool sent = ::write(channel[1], result.constData(), static_cast<size_t>(result.size())) == result.size();
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            result.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(result);
}

}  // namespace tb
