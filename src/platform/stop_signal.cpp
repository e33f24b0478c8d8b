// The stop signals' handler and the flag it leaves for the run.
#include "platform/stop_signal.h"

#include <csignal>

#include "common/error.h"

namespace marfin::platform {

namespace {

volatile std::sig_atomic_t pending_signal = 0;
bool reported = false;

extern "C" void NoteStopSignal(int signal_number) { pending_signal = signal_number; }

}  // namespace

void CatchStopSignals() {
    pending_signal = 0;
    reported = false;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    action.sa_flags =
        static_cast<int>(SA_RESETHAND);  // no SA_RESTART: a waiting read returns and sees it
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &action, nullptr);
}

void ThrowIfStopRequested() {
    if (pending_signal != 0 && !reported) {
        reported = true;
        throw Error("stopped by " + SignalName(pending_signal));
    }
}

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
