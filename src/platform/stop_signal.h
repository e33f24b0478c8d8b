// Stopping a run from outside: SIGINT (Ctrl-C), SIGTERM and SIGHUP do not kill the run
// where it stands. The handler only notes the signal; the run's next file operation then
// fails with a cause naming it, and the error trap ends the run as after any failure:
// the tally files as the trap leaves them, no temporary report, the terminal reset.
#pragma once

#include <signal.h>

#include <string>

namespace marfin::platform {

// Installs the handlers, with no stop noted yet. A signal that was ignored when the run
// started (under nohup, or in a script's background job) stays ignored. Until the error
// trap has begun, a second signal of the same kind ends the process at once, the way it
// would have without them: a sysop's way out of a run that hangs.
void CatchStopSignals();

// Held by the error trap from its start to the end of the run: a stop signal that arrives
// meanwhile is noted, not acted on, so the trap always finishes what it has begun (the
// tally files, the error line, the cause) and the run then ends as after the first.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Throws Error ("stopped by SIGINT") when a stop signal has arrived and has not been
// reported yet. Called before every file operation.
void ThrowIfStopRequested();

// Whether ThrowIfStopRequested would throw: for work that is broken off from inside a
// library (the history's SQLite statements), which then calls it.
bool StopRequested();

// For the error trap: the signal that stopped the run, or 0. Once taken, a stop is no
// longer thrown, so the trap's own file operations go on.
int TakeStopSignal();

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int signal_number);

}  // namespace marfin::platform
