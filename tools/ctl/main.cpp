// tilebloomctl: inspect and script Tilebloom's settings and layout from the command line.

#include "CtlCommand.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace tb::ctl;

namespace {

QString overview() {
    QString text = QStringLiteral(
        "usage: tilebloomctl COMMAND [ARGUMENTS…]\n"
        "\n"
        "Inspect and script Tilebloom's settings and layout.\n"
        "\n"
        "commands:\n");
    for (const CtlCommand& command : registeredCommands()) {
        text += QStringLiteral("  %1%2\n").arg(command.name.leftJustified(13), command.summary);
    }
    text += QStringLiteral("\n`tilebloomctl COMMAND --help` describes a command.\n");
    return text;
}

// Output that did not reach its destination (a full disk, a closed pipe) makes the command fail:
// a script must not take a cut-off dump for the whole one.
int finishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "error: cannot write to standard output: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        return status != 0 ? status : 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs(qUtf8Printable(overview()), stderr);
        return 1;
    }
    const QString name = arguments.takeFirst();
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h") || name == QStringLiteral("help")) {
        return finishOutput(printHelp(overview()));
    }
    for (const CtlCommand& command : registeredCommands()) {
        if (command.name == name) {
            return finishOutput(command.run(arguments));
        }
    }
    return fail(QStringLiteral("unknown command \"%1\" (see tilebloomctl --help)").arg(name));
}
