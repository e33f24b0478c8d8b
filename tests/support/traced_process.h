// Runs the marfin executable under ptrace and kills it with SIGKILL at a chosen system call
// that changes a file, as the OOM killer or a power cut would, but at a point that is the
// same on every machine.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marfin::test {

struct KillPoint {
    long call = 0;       // the nth file-changing system call, from 1; 0: never kill
    bool after = false;  // kill once it has returned instead of before it runs
};

struct TracedRun {
    long changing_calls = 0;  // file-changing system calls seen (up to the kill)
    std::vector<long> calls;  // their numbers, for a run that is not killed
    bool killed = false;
    long killed_call_number = -1;  // the system call number at the kill (SYS_renameat, ...)
    int status = -1;               // exit status when not killed
};

// Runs marfin with args in cwd, standard output and error discarded.
TracedRun RunMarfinKilledAt(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            KillPoint kill);

// The system calls that can change what a file or directory holds: opens, writes,
// truncations, syncs, links, renames, removals, owner and mode changes. An open for
// reading only is not counted.
const std::vector<long>& ChangingCalls();

}  // namespace marfin::test
