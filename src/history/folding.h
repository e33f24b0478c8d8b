// Folding: past the retention period only the conference rows per month are kept (every
// recording adds its run's rows to them), so the history grows by a month's conferences,
// not a run's.
#pragma once

#include "history/database.h"

namespace marfin::history {

// Inside the recording's transaction: every run of a month that ended more than
// retention_days before the newest run's date has its conference rows removed (their
// month's rows hold them summed) and is marked folded. Runs fold a whole month at a time, and only
// the runs not folded yet are looked at; a run recorded late into a folded month is folded at once.
// Network totals and unlisted mail stay per run.
void FoldPastRetention(Database& database, int retention_days);

}  // namespace marfin::history
