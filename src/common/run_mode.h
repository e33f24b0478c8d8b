// How the phases treat what they would change: a run changes the tally directory and writes
// its files; a dry run (marfin --check) walks the same phases, changes and locks nothing, and
// only looks at what each change would meet.
#pragma once

namespace marfin {

enum class RunMode { Run, DryRun };

}  // namespace marfin
