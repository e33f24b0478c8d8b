// The descriptions of the exit statuses that are not sections.
#include "run/exit_status.h"

#include <array>

namespace marfin::run {

namespace {

// Holds the fixed table of exit statuses that are not sections and hands it out as a read-only
// view. The numbers are typed as text, so a change to the constants in the header must be repeated
// here.
constexpr std::array kOther = {
    ExitStatusInfo{"0", "complete", "both reports were written"},
    ExitStatusInfo{"74", "writing the console",
                   "standard output could not be written: a full disk behind a redirection, or "
                   "a reader that has gone away (SIGPIPE is ignored)"},
    ExitStatusInfo{"129, 130, 143", "stopped by a signal",
                   "128 plus the signal's number: SIGHUP (129), SIGINT (130, Ctrl-C), SIGTERM "
                   "(143). The cause line names the signal and the section; the terminal's "
                   "attributes are reset, no temporary report is left, and the tally files are "
                   "as after a failure"},
};

}  // namespace

// The array has static storage, so the span and its texts stay valid for the whole program.
std::span<const ExitStatusInfo> OtherExitStatuses() { return kOther; }

}  // namespace marfin::run
