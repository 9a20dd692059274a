#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tb::ctl {

// One `tilebloomctl` command. Each command's file registers it with a static
// CommandRegistration, so adding a command touches no other file.
struct CtlCommand {
    QString name;
    QString summary;  // one line for `tilebloomctl --help`
    QString help;     // the full text for `tilebloomctl NAME --help`
    int (*run)(const QStringList& arguments);  // arguments after the command name
};

[[nodiscard]] const std::vector<CtlCommand>& registeredCommands();

struct CommandRegistration {
    explicit CommandRegistration(CtlCommand command);
};

// Output helpers: UTF-8 lines on standard output; errors as one line "error: MESSAGE" on
// standard error, returning the exit status 1.
void printLine(const QString& line);
int fail(const QString& message);
// A problem that does not stop the command: one line "warning: MESSAGE" on standard error.
void warn(const QString& message);
// True when the arguments ask for help (`--help` or `-h` anywhere).
[[nodiscard]] bool wantsHelp(const QStringList& arguments);
// Prints the command's help text and returns 0.
int printHelp(const QString& text);

}  // namespace tb::ctl
