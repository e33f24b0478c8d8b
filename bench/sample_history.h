// A generated mail history of the example BBS's board, a run a day, deterministic: busier
// weekends, one network growing and one shrinking, a day without a run, a day with two, a
// repeated import, mail that no box shows (an unknown name, the empty network field's
// tally file, a name two networks share), a feed that goes silent at the end and a
// conference that falls dormant. For the web page's screenshot, its tests and the
// bulletins' golden files; the hostile form gives every kind of name markup and control
// bytes.
#pragma once

#include <string>
#include <vector>

#include "history/calendar.h"
#include "history/run_record.h"

namespace marfin::bench {

struct SampleShape {
    int days = 60;
    history::Date last = history::Date{std::chrono::year{2026} / 12 / 23};
    bool hostile = false;
};

// The runs in the order they are recorded: one a day, dated last - days + 1 to last.
std::vector<history::RunRecord> SampleRuns(const SampleShape& shape);

// Records them into a new history at path.
void WriteSampleHistory(const std::string& path, const SampleShape& shape);

}  // namespace marfin::bench
