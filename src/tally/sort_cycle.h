// The tally sort cycle: each network's tally file is written out as text lines of 33
// characters, sorted by conference name with SORT /+5, and read back into records
// numbered from 1. The conversion pass (sections 18, 19) finishes every network before
// the restore pass (sections 20, 21) begins.
#pragma once

#include <string>

#include "bbs/conference_config.h"
#include "tally/tally_names.h"

namespace marfin::tally {

// One TallyRecord made from a line of sorted text: the first 4 characters, the 25 from
// the fifth on and the last 4, each fitted to its field.
std::string RecordFromSortLine(std::string_view line);

void RunTallySortCycle(const bbs::NetworkTable& networks, const TallyNames& names);

}  // namespace marfin::tally
