// history_record: records one sample run into a history, as marfin does after a run, so
// that a test can run the recording as another user, as two processes at once, or under a
// tracer that kills it at a chosen file operation.
//
// history_record [--check | --read] [--busy-timeout MS] FILE [STAMP [SEED]] records the
// sample run of SEED (1) dated STAMP and prints "new" or "repeat" (and on standard error
// what failed once it was recorded, if anything); --check only opens and checks the
// history, --read opens it to read and prints its number of runs. Exit status
// 0, or 28 (the history's section) with the cause on standard error; SIGINT, SIGTERM and
// SIGHUP stop it as they stop marfin, at the next file operation, with 128 + the signal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "platform/stop_signal.h"

int main(int argc, char** argv) {
    bool check_only = false, read_only = false;
    marfin::history::HistoryOptions options;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        std::string option = argv[at];
        if (option == "--check") {
            check_only = true;
        } else if (option == "--read") {
            read_only = true;
        } else if (option == "--busy-timeout" && at + 1 < argc) {
            options.busy_timeout = std::chrono::milliseconds(std::atoi(argv[++at]));
        } else {
            std::fprintf(stderr, "history_record: unknown option '%s'\n", argv[at]);
            return 2;
        }
    }
    if (at >= argc) {
        std::fprintf(stderr,
                     "usage: history_record [--check] [--busy-timeout MS] FILE [STAMP [SEED]]\n");
        return 2;
    }
    std::string stamp = at + 1 < argc ? argv[at + 1] : "2026-12-23 14:05";
    auto seed = static_cast<std::uint32_t>(at + 2 < argc ? std::atol(argv[at + 2]) : 1);
    marfin::platform::CatchStopSignals();
    try {
        if (read_only) {
            auto history = marfin::history::History::OpenToRead(argv[at], options);
            std::printf("runs: %lld\n", static_cast<long long>(history.Span().runs));
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        auto history = marfin::history::History::Open(argv[at], options);
        if (check_only) return 0;
        auto recorded = history.Record(marfin::test::SampleRun(stamp, seed));
        if (!history.AfterRecording().empty()) {
            std::fprintf(stderr, "history_record: %s\n", history.AfterRecording().c_str());
        }
        std::printf("%s\n", recorded == marfin::history::Recorded::New ? "new" : "repeat");
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const marfin::Error& e) {
        std::fprintf(stderr, "history_record: %s\n", e.what());
        int signal = marfin::platform::TakeStopSignal();
        return signal != 0 ? 128 + signal : marfin::Number(e.InSection());
    }
}
