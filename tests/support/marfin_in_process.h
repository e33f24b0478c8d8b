// marfin's run in the test's own process, for the sweeps that fail or stop a run at each
// file operation: its options, the file layer's fault hook for the run, and its exit status
// and standard error.
#pragma once

#include <string>

#include "platform/fault_seam.h"
#include "run/command_line.h"

namespace marfin::test {

struct MarfinRun {
    int status;
    std::string err;
    std::string out;  // --check's report; a run's console is thrown away
};

// Runs marfin with options under hook (none: no fault), the console written to a file that
// is thrown away; the hook is cleared after.
MarfinRun RunMarfinHere(const run::RunOptions& options, platform::FaultHook hook = nullptr);

// The same for marfin --check.
MarfinRun CheckMarfinHere(const run::RunOptions& options, platform::FaultHook hook = nullptr);

// A kind of fault for the sweeps: the operation it strikes, the errno value the seam gives
// (with platform::kShortWrite: half the bytes are written first), and its name.
struct Injection {
    platform::FileOp op;
    int fault;
    const char* name;
};

}  // namespace marfin::test
