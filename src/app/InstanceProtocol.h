#pragma once

#include "base/Time.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

// What a start and the running instance agree on, in plain C++: the small `tilebloom` program that
// forwards requests links nothing but the C++ library, so a summoned launcher does not wait for a
// toolkit to load in a process that only passes one line along.
namespace tb::instance_protocol {

// The requests a running instance serves; each is also an option (`--toggle`).
inline constexpr std::array<std::string_view, 6> kRequests{"toggle", "show", "hide", "settings", "quit", "state"};
// A plain start, which finds an instance running, asks it for this.
inline constexpr std::string_view kPlainStartRequest = "toggle";

// The request for a command line that needs no further reading: none at all (a plain start) or
// one request option. Nothing for anything else, which the full parser decides
// (parseCommandLine): --login, --help, two options, a mistake.
template <typename Arguments>
[[nodiscard]] constexpr std::optional<std::string_view> directRequest(const Arguments& arguments) {
    if (std::size(arguments) == 0) {
        return kPlainStartRequest;
    }
    if (std::size(arguments) != 1) {
        return std::nullopt;
    }
    const std::string_view argument = *std::begin(arguments);
    if (!argument.starts_with("--")) {
        return std::nullopt;
    }
    for (const std::string_view request : kRequests) {
        if (argument.substr(2) == request) {
            return request;
        }
    }
    return std::nullopt;
}

// The channel: a request is one line of at most kRequestLimit bytes; the reply is lines ending
// with an empty line. A client gives up connecting after kConnectTimeout (an instance that runs
// accepts at once) and waiting for the reply after kReplyTimeout (a "quit" saves the layout
// first). The instance drops a connection that sends no full request within kIdleTimeout, so a
// stuck client holds nothing.
inline constexpr int kRequestLimit = 256;
inline constexpr Duration kConnectTimeout = seconds(1.0);
inline constexpr Duration kReplyTimeout = seconds(10.0);
inline constexpr Duration kIdleTimeout = seconds(5.0);

// The file name of the socket in the user's private folder.
inline constexpr std::string_view kSocketName = "tilebloom.socket";
// The message for a connection that was made but not answered, and the one for a dropped one.
inline constexpr std::string_view kNotAccepting = "the running Tilebloom does not accept connections";
inline constexpr std::string_view kClosedWithoutAnswer = "the running Tilebloom closed the connection without answering";
inline constexpr std::string_view kNoAnswerInTime = "the running Tilebloom did not answer in time";

// A folder fit to hold the socket as it is: a real folder (no link), ours, closed to others.
[[nodiscard]] inline bool isPrivateFolder(const char* path) {
    struct stat info {};
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// What is left until `deadline`, for poll(): rounded up, so a wait never spins on the last
// fraction of a millisecond.
[[nodiscard]] inline int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace tb::instance_protocol
