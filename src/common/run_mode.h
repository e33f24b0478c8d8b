// How the phases treat what they would change: a run changes the tally directory, the
// reports and the other files it writes; a dry run (marfin --check) walks the same phases,
// changes and locks nothing, and meets each change only as far as a look shows what the
// change would meet there.
#pragma once

namespace marfin {

enum class RunMode { Run, DryRun };

}  // namespace marfin
