/*
 * Keeps the registry of tilebloomctl commands, filled by static CommandRegistration objects before
 * main, and the shared output helpers: UTF-8 lines on standard output, error and warning lines on
 * standard error.
 */
#include "CtlCommand.h"

#include <algorithm>
#include <cstdio>

namespace tb::ctl {

namespace {

std::vector<CtlCommand>& commands() {
    // A function-local static exists on first use, so registrations from other files' static
    // initialisers work whatever order those run in.
    static std::vector<CtlCommand> list;
    return list;
}

}  // namespace

const std::vector<CtlCommand>& registeredCommands() {
    // Sorts in place on every call, by name.
    std::sort(commands().begin(), commands().end(),
              [](const CtlCommand& a, const CtlCommand& b) { return a.name < b.name; });
    return commands();
}

CommandRegistration::CommandRegistration(CtlCommand command) { commands().push_back(std::move(command)); }

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

int fail(const QString& message) {
    // Flushing first keeps earlier output ahead of the error line when both streams go to one
    // terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", qUtf8Printable(message));
    return 1;
}

void warn(const QString& message) {
    std::fprintf(stderr, "warning: %s\n", qUtf8Printable(message));
}

bool wantsHelp(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

int printHelp(const QString& text) {
    std::fputs(qUtf8Printable(text), stdout);
    if (!text.endsWith(QLatin1Char('\n'))) {
        std::fputc('\n', stdout);
    }
    return 0;
}

}  // namespace tb::ctl
