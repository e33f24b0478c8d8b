// marfin --check: the run's phases walked dry (run_sequence.h), which remove, write and lock
// nothing, and what they found. It shows what the boxes will hold and where each tally file
// would go, and every warning with its fix: mail that no box will show, names shared by
// networks or cut to one text, a configuration or import log that looks cut short or old, a
// tally directory that is a BBS directory.
#pragma once

#include <cstdio>

#include "run/command_line.h"

namespace marfin::run {

// Writes the check to out and, where a run would stop, the cause line to errors. Returns
// the section a run would stop in, or 0; the warnings do not change it. A stop signal that
// breaks the check off is told as a run's is, and returns 128 + the signal.
int CheckRun(const RunOptions& options, std::FILE* out, std::FILE* errors);

}  // namespace marfin::run
