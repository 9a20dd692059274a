// tilebloomctl: inspect and script Tilebloom's settings and layout from the command line.

#include "CtlCommand.h"

#include <QCoreApplication>

#include <cstdio>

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
        return printHelp(overview());
    }
    for (const CtlCommand& command : registeredCommands()) {
        if (command.name == name) {
            const int status = command.run(arguments);
            std::fflush(stdout);
            return status;
        }
    }
    return fail(QStringLiteral("unknown command \"%1\" (see tilebloomctl --help)").arg(name));
}
