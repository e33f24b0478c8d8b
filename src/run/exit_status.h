// The exit statuses of a run that are not section numbers: a complete run, a console that
// could not be written, and a stop by a signal. A failed run exits with its section's number.
#pragma once

#include <span>
#include <string_view>

namespace marfin::run {

constexpr int kComplete = 0;
constexpr int kUsageError = 1;      // a command line that is none of the usage's forms, as a
                                    // run with no run parameters file stops in section 1
constexpr int kConsoleFailed = 74;  // standard output did not reach its destination
constexpr int kSignalBase = 128;    // a stop by signal n exits with 128 + n

struct ExitStatusInfo {
    std::string_view statuses;  // "0", "129, 130, 143"
    std::string_view what;      // what the run was, in a few words
    std::string_view details;   // why, and what to do
};

// The statuses above, with their descriptions for the manual and the README, in order.
std::span<const ExitStatusInfo> OtherExitStatuses();

}  // namespace marfin::run
