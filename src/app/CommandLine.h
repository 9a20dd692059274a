#pragma once

#include "app/InstanceProtocol.h"
#include "base/Result.h"
#include "base/Time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tb {

// What `tilebloom` was asked to do:
//   tilebloom [--login] [--toggle|--show|--hide|--settings|--quit|--state] [--help] [--version]
// Every action but help and version goes to the instance already running, when there is one;
// otherwise start-up decides (whenNoInstance).
struct CommandLine {
    enum class Action { start, toggle, show, hide, settings, quit, state, help, version };

    Action action = Action::start;
    // Started by the session's autostart entry: the launcher stays hidden until summoned.
    bool atLogin = false;

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// `arguments` without the program name. A wrong command line gives one line for standard error
// that ends by pointing at --help; the program then exits with kUsageExitCode.
[[nodiscard]] Result<CommandLine> parseCommandLine(const QStringList& arguments);

inline constexpr int kUsageExitCode = 2;

// The text of --help (several lines, ending with a newline) and of --version.
[[nodiscard]] QString commandLineHelp();
[[nodiscard]] QString versionLine();

// --- talking to the instance that already runs ---------------------------------------------------

// The one-line request a start sends to a running instance, or none when that instance is to
// be left alone (a login start finds the launcher already running). A plain start toggles, as a
// second start from the menu or the dock does.
[[nodiscard]] std::optional<QString> instanceRequest(const CommandLine& commandLine);

// The action a request names, as the running instance reads it; none for anything else.
[[nodiscard]] std::optional<CommandLine::Action> actionForRequest(const QString& request);

// Without a running instance: start here and show the launcher at once, start and show it after
// kPlainStartShowDelay, start and stay hidden, or only report that nothing runs.
enum class NoInstancePlan { showNow, showAfterDelay, stayHidden, reportNotRunning };
[[nodiscard]] NoInstancePlan whenNoInstance(const CommandLine& commandLine);

// A plain start shows the launcher a moment after start-up rather than at once, so the first
// frame comes after the window and its icons are ready.
inline constexpr Duration kPlainStartShowDelay = seconds(1.0);

// What the client prints when a request finds nothing running, and the exit code that goes with it.
inline const QString kNotRunningMessage = QStringLiteral("Tilebloom is not running");
inline constexpr int kNotRunningExitCode = 1;

// The reply to a request the instance does not know.
inline const QString kUnknownRequestReply = QStringLiteral("error: unknown command");

// The instance channel's limits (see InstanceProtocol.h).
inline constexpr int kInstanceRequestLimit = instance_protocol::kRequestLimit;
inline constexpr Duration kInstanceConnectTimeout = instance_protocol::kConnectTimeout;
inline constexpr Duration kInstanceReplyTimeout = instance_protocol::kReplyTimeout;
inline constexpr Duration kInstanceIdleTimeout = instance_protocol::kIdleTimeout;

}  // namespace tb
