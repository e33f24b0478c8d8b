// The run: the phases in their fixed order, each under its section number, and the one
// error trap that turns a failure into the error line, the cause and the exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "run/command_line.h"

namespace marfin::run {

// Runs the whole job. Returns the exit status: 0 after a complete run, otherwise the
// section number in force when the run failed; the cause goes to errors as one line.
int RunSequence(const RunOptions& options, platform::Console& console, std::FILE* errors);

// A run given only its run parameters file's name (the command tail).
inline int RunSequence(std::string_view command_line, platform::Console& console,
                       std::FILE* errors) {
    RunOptions options;
    options.run_parameters = command_line;
    return RunSequence(options, console, errors);
}

}  // namespace marfin::run
