// Folding: the conference rows of runs past the retention period become one row per
// conference per month, so the history grows by a month's conferences, not a run's.
#pragma once

#include "history/database.h"

namespace marfin::history {

// Inside the recording's transaction: every run of a month that ended more than
// retention_days before the newest run's date has its conference rows summed into
// month_conferences and removed. Runs fold a whole month at a time, and only the runs not
// folded yet are looked at; a run recorded late into a folded month is folded at once.
// Network totals and unlisted mail stay per run.
void FoldPastRetention(Database& database, int retention_days);

}  // namespace marfin::history
