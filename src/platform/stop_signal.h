// Stopping a run from outside: SIGINT (Ctrl-C), SIGTERM and SIGHUP do not kill the run
// where it stands. The handler only notes the signal; the run's next file operation then
// fails with a cause naming it, and the error trap ends the run as after any failure:
// the tally files as the trap leaves them, no temporary report, the terminal reset.
#pragma once

#include <string>

namespace marfin::platform {

// Installs the handlers, with no stop noted yet. A second signal of the same kind ends the process
// at once, the way it would have without them.
void CatchStopSignals();

// Throws Error ("stopped by SIGINT") when a stop signal has arrived and has not been
// reported yet. Called before every file operation.
void ThrowIfStopRequested();

// For the error trap: the signal that stopped the run, or 0. Once taken, a stop is no
// longer thrown, so the trap's own file operations go on.
int TakeStopSignal();

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int signal_number);

}  // namespace marfin::platform
