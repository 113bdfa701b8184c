#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvara {

// The command-line record of recent relaunches: "restarts=" and the relaunch times in seconds
// since 1970, separated by ":". A crash loop ends when more than three recorded times lie
// within the last ten seconds.
namespace restartRecord {

inline constexpr const char* prefix = "restarts=";
inline constexpr double window = 10.0;
inline constexpr size_t allowedRecent = 3;

// The times of a record argument; a piece that is not a number counts as absent.
std::vector<double> times(const std::string& argument);

// The single argument of the next launch for a process whose arguments (program path
// included) are `arguments`, at time `now`; nothing when the process must end with status 1
// instead (a malformed command line, or too many recent restarts).
std::optional<std::string> nextArgument(const std::vector<std::string>& arguments, double now);

} // namespace restartRecord

// Installs handlers for uncaught exceptions and fatal signals that relaunch this program's
// executable with the restart record, or end the process with status 1 when the record
// forbids it or the relaunch fails. The relaunched program begins with the installing thread's
// signal mask less the termination and crash signals, whichever thread the handler runs on.
// What the handlers need is prepared here, so the handler itself does only async-signal-safe
// work.
void restartOnCrash();
// The same for a given executable and command line (program path included).
void restartOnCrash(const std::string& executable, const std::vector<std::string>& arguments);

// Relaunches (or ends the process) at once, as a handler would; never returns.
[[noreturn]] void restart();

} // namespace kelvara
