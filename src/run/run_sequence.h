// The run: the phases in their fixed order, each under its section number, and the one
// error trap that turns a failure into the error line, the cause and the exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace marfin::run {

// The text after the program's name: the arguments joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// Runs the whole job. Returns the exit status: 0 after a complete run, otherwise the
// section number in force when the run failed; the cause goes to errors as one line.
int RunSequence(std::string_view command_line, platform::Console& console, std::FILE* errors);

}  // namespace marfin::run
