// marfin --check: reads the run parameters, SYSDAT1.DAT, MCONF.DAT and the import log as a
// run would, and tallies the log in memory, but removes, writes and locks nothing. It
// shows what the boxes will hold and where each tally file would go, and every warning
// with its fix: mail that no box will show, names shared by networks or cut to one text,
// a configuration or import log that looks cut short or old, a tally directory that is a
// BBS directory.
#pragma once

#include <cstdio>

#include "run/command_line.h"

namespace marfin::run {

// Writes the check to out and, where a run would stop, the cause line to errors. Returns
// the section a run would stop in, or 0; the warnings do not change it.
int CheckRun(const RunOptions& options, std::FILE* out, std::FILE* errors);

}  // namespace marfin::run
