// The stop signals' handler and the flag it leaves for the run.
#include "platform/stop_signal.h"

#include <csignal>

#include "common/error.h"

namespace marfin::platform {

namespace {

volatile std::sig_atomic_t pending_signal = 0;
bool reported = false;

// The first stop signal is the one the run ends with.
extern "C" void NoteStopSignal(int signal_number) {
    if (pending_signal == 0) pending_signal = signal_number;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// flags: SA_RESETHAND, so that a second signal acts as if there were no handler, or 0.
void Install(int flags) {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    action.sa_flags = flags;  // no SA_RESTART: a waiting read returns and sees the signal
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals) {
        struct sigaction old {};
        ::sigaction(s, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // ignored when the run began: stays so
        ::sigaction(s, &action, nullptr);
    }
}

}  // namespace

void CatchStopSignals() {
    pending_signal = 0;
    reported = false;
    Install(static_cast<int>(SA_RESETHAND));
}

StopSignalsHeld::StopSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
    // A handler that a first signal has reset is put back, so that what arrives while the
    // signals are held is only noted, even once they are let through again.
    Install(0);
}

StopSignalsHeld::~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void ThrowIfStopRequested() {
    if (pending_signal != 0 && !reported) {
        reported = true;
        throw Error("stopped by " + SignalName(pending_signal));
    }
}

bool StopRequested() { return pending_signal != 0 && !reported; }

int TakeStopSignal() {
    reported = true;
    return pending_signal;
}

std::string SignalName(int signal_number) {
    switch (signal_number) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
    }
    return "signal " + std::to_string(signal_number);
}

}  // namespace marfin::platform
