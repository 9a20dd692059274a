#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace tb::test {

// A private Xvfb server for one test suite: started on a display number it picks itself
// (-displayfd), ready once it has written that number, stopped in the destructor.
class XvfbServer {
public:
    XvfbServer() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            return;
        }
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            dup2(devNull, STDOUT_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Wait (at most 20 s) for the display number followed by a newline.
        std::string number;
        pollfd descriptor{ready[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char c = 0;
            if (read(ready[0], &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                display_ = QStringLiteral(":") + QString::fromStdString(number);
                break;
            }
            number += c;
        }
        close(ready[0]);
    }

    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    [[nodiscard]] bool isRunning() const { return !display_.isEmpty(); }
    [[nodiscard]] const QString& display() const { return display_; }

    // Runs xdotool against this server; true when it succeeded.
    [[nodiscard]] bool xdotool(const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private:
    pid_t pid_ = -1;
    QString display_;
};

// Pumps `pump` until `done` holds or 5 s have passed; true when it holds.
inline bool waitUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pump();
    }
    return true;
}

}  // namespace tb::test
