// The tally sort cycle: each network's tally records put in order of conference name,
// as SORT /+5 orders the text lines of 33 characters that the records make, and each
// tally file written once in that order. Sections 18 and 19 (the conversion pass) and
// 20 and 21 (the restore pass) are stored as the passes over the NetworkTable go.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/conference_config.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

namespace marfin::tally {

// For each NetworkTable entry, the records of its sorted tally file, or nothing when the
// network has none.
using SortedTallyFiles = std::vector<std::optional<std::string>>;

// One TallyRecord made from a line of sorted text: the first 4 characters, the 25 from
// the fifth on and the last 4, each fitted to its field.
std::string RecordFromSortLine(std::string_view line);

// The records of a tally file in sort order, as the round trip through text lines and
// SORT /+5 leaves them: an incomplete last record is dropped, and a record holding a
// CR, LF, NUL or Ctrl-Z comes back as the text reader cuts its line.
std::string SortTallyRecords(std::string_view records);

// Writes the tally files of names outside the NetworkTable as the import left them,
// then sorts and writes each network's tally file. A leftover work file of a network
// with a tally file is removed.
SortedTallyFiles RunTallySortCycle(const bbs::NetworkTable& networks, const TallyNames& names,
                                   ImportTally& tally);

}  // namespace marfin::tally
