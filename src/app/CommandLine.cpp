/*
 * Turns tilebloom's arguments into a CommandLine and decides what follows from it. kRequests is
 * the one table linking request names to actions, read both ways, so option parsing,
 * instanceRequest and actionForRequest agree on spelling. parseCommandLine checks every argument
 * in one pass and then lets help win over version, and version over a request. instanceRequest
 * picks what is sent to a running copy, and whenNoInstance picks what happens without one.
 */
#include "app/CommandLine.h"

#include <array>
#include <utility>

namespace tb {
namespace {

using Action = CommandLine::Action;

struct ActionName {
    Action action;
    const char* request;  // also the option without its dashes
};

// The actions a running instance can be asked for, by their request names.
constexpr std::array kRequests{
    ActionName{Action::toggle, "toggle"},     ActionName{Action::show, "show"}, ActionName{Action::hide, "hide"},
    ActionName{Action::settings, "settings"}, ActionName{Action::quit, "quit"}, ActionName{Action::state, "state"},
};

// The match is exact and case-sensitive, so "Toggle" or "toggle " gives none.
std::optional<Action> requestAction(const QString& name) {
    for (const auto& entry : kRequests) {
        if (name == QLatin1String(entry.request)) {
            return entry.action;
        }
    }
    return std::nullopt;
}

// Gives an empty string for start, help and version, which are not in the table; instanceRequest
// handles those cases before its default branch.
QString requestName(Action action) {
    for (const auto& entry : kRequests) {
        if (entry.action == action) {
            return QString::fromLatin1(entry.request);
        }
    }
    return {};
}

// An argument as it may be echoed to a terminal: control characters would move the cursor or
// hide the rest of the line, so they show as '?'.
QString printable(const QString& argument) {
    QString shown;
    shown.reserve(argument.size());
    for (const QChar c : argument) {
        // Other_Control covers characters such as ESC, and Other_Format covers invisible
        // characters such as bidirectional overrides, which could reorder the text shown.
        shown += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) ? QChar(u'?') : c;
    }
    return shown;
}

Error usageError(const QString& problem) {
    // Example: "-x" gives "tilebloom: unknown option '-x'. Try 'tilebloom --help'."
    return Error{QStringLiteral("tilebloom: %1. Try 'tilebloom --help'.").arg(problem)};
}

}  // namespace

Result<CommandLine> parseCommandLine(const QStringList& arguments) {
    CommandLine parsed;
    std::optional<Action> requested;
    bool help = false;
    bool version = false;
    // --help and --version are only noted here, so every later argument is still checked. The
    // first wrong one ends parsing with its error.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--login")) {
            parsed.atLogin = true;
        } else if (argument == QLatin1String("--help")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (const auto action =
                       argument.startsWith(QLatin1String("--")) ? requestAction(argument.mid(2)) : std::nullopt) {
            // One instance can be asked for one thing; a repeated option asks the same thing.
            if (requested && *requested != *action) {
                return usageError(QStringLiteral("--%1 and --%2 cannot be used together")
                                      .arg(requestName(*requested), requestName(*action)));
            }
            requested = action;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(printable(argument)));
        } else {
            return usageError(QStringLiteral("unexpected argument '%1'").arg(printable(argument)));
        }
    }
    // Example: "--quit --help" gives help and sends nothing. "--show --hide --help" still fails,
    // because the conflict is caught inside the loop.
    if (help) {
        parsed.action = Action::help;
    } else if (version) {
        parsed.action = Action::version;
    } else if (requested) {
        parsed.action = *requested;
    }
    // With no request and no flags the action stays start. "--login" alone gives start with
    // atLogin set.
    return parsed;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Usage: tilebloom [--login] [--toggle|--show|--hide|--settings|--quit|--state] [--help] [--version]\n"
        "\n"
        "Tilebloom shows every installed application in a full-screen grid. One copy runs per user;\n"
        "a second start passes its request to it (a plain second start shows or hides the launcher).\n"
        "\n"
        "  --toggle     show the launcher, or hide it when it is shown\n"
        "  --show       show the launcher\n"
        "  --hide       hide the launcher\n"
        "  --settings   open the settings\n"
        "  --quit       save the layout and end the running Tilebloom\n"
        "  --state      print the running launcher's state\n"
        "  --login      started with the session: stay hidden until summoned\n"
        "  --help       show this help\n"
        "  --version    print the version\n"
        "\n"
        "--toggle, --show and --settings start Tilebloom when it is not running; --hide, --quit and\n"
        "--state then say so and exit with status 1. Bind `tilebloom --toggle` to a key in the\n"
        "desktop's keyboard settings to summon the launcher from anywhere.\n");
}

QString versionLine() {
    return QStringLiteral("Tilebloom %1").arg(QString::fromLatin1(TILEBLOOM_VERSION));
}

// A plain start sends "toggle", a login start sends nothing, and "--login --show" sends "show".
std::optional<QString> instanceRequest(const CommandLine& commandLine) {
    switch (commandLine.action) {
        case Action::start:
            if (commandLine.atLogin) {
                return std::nullopt;
            }
            return requestName(Action::toggle);
        case Action::help:
        case Action::version:
            return std::nullopt;
        default:
            return requestName(commandLine.action);
    }
}

std::optional<CommandLine::Action> actionForRequest(const QString& request) {
    return requestAction(request);
}

NoInstancePlan whenNoInstance(const CommandLine& commandLine) {
    switch (commandLine.action) {
        case Action::start:
            // A login start waits to be summoned, while a plain start shows the launcher after
            // kPlainStartShowDelay.
            return commandLine.atLogin ? NoInstancePlan::stayHidden : NoInstancePlan::showAfterDelay;
        case Action::toggle:
        case Action::show:
        case Action::settings:
            return NoInstancePlan::showNow;
        // These ask a running copy for something, so with none running the client only reports it.
        case Action::hide:
        case Action::quit:
        case Action::state:
        case Action::help:
        case Action::version:
            break;
    }
    return NoInstancePlan::reportNotRunning;
}

}  // namespace tb
