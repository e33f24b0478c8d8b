// Runs the marfin executable (or another program of the tests) under ptrace and kills it
// with SIGKILL at a chosen system call that changes a file, as the OOM killer or a power
// cut would, but at a point that is the same on every machine; or sends it another signal
// there, as a sysop's Ctrl-C would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marfin::test {

struct KillPoint {
    long call = 0;       // the nth file-changing system call, from 1; 0: never kill
    bool after = false;  // kill once it has returned instead of before it runs
    int signal = 9;      // SIGKILL; any other signal is sent and the run goes on
};

struct TracedRun {
    long changing_calls = 0;  // file-changing system calls seen (up to the kill)
    std::vector<long> calls;  // their numbers, up to the kill
    bool killed = false;
    long killed_call_number = -1;  // the system call number at the kill (SYS_renameat, ...)
    int status = -1;               // exit status when not killed
};

// Runs marfin with args in cwd, standard output and error discarded.
TracedRun RunMarfinKilledAt(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            KillPoint kill);
// The same for another program.
TracedRun RunKilledAt(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd, KillPoint kill);

// Signals for a run: each point's signal is sent at its point (points in the order of
// their calls); ignored is a signal ignored when marfin starts, as nohup leaves SIGHUP, or
// 0; on a terminal the run's standard descriptors are a pseudo-terminal (TERM=xterm) and
// what it writes there is kept, else they are /dev/null.
struct SignalPlan {
    std::vector<KillPoint> points;
    int ignored = 0;
    bool on_terminal = false;
};

struct SignalledRun {
    int status = -1;  // exit status, or -1 when a signal ended the run
    long changing_calls = 0;
    std::vector<long> calls;  // their numbers
    std::string screen;       // on a terminal: all it received
};

SignalledRun RunMarfinSignalledAt(const std::vector<std::string>& args,
                                  const std::filesystem::path& cwd, const SignalPlan& plan);
// The same for another program.
SignalledRun RunSignalledAt(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& cwd, const SignalPlan& plan);

// The system calls that can change what a file or directory holds: opens, writes,
// truncations, syncs, links, renames, removals, owner and mode changes. An open for
// reading only is not counted.
const std::vector<long>& ChangingCalls();

}  // namespace marfin::test
