// marfin-view run in the test's own process, for the sweeps that fail or stop it at each
// file operation: its arguments, the file layer's fault hook for the run, and its exit
// status and standard error.
#pragma once

#include <string>
#include <vector>

#include "platform/fault_seam.h"

namespace marfin::view {

struct InProcessRun {
    int status;
    std::string out, err;
};

// Runs marfin-view with args (without the program's name) under hook, with the stop
// signals' handlers set as its main sets them; they are back to their defaults after.
InProcessRun RunViewerHere(const std::vector<std::string>& args, platform::FaultHook hook);

}  // namespace marfin::view
