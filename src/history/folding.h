// Folding: past the retention period a month's runs keep their network totals and
// unlisted mail, but their conference figures only in the month's sums, so the history
// grows by a month's conferences, not a run's.
#pragma once

#include "history/database.h"
#include "history/store.h"

namespace marfin::history {

// Inside the recording's transaction: every run of a month that ended more than
// retention_days before the newest run's date has its conference figures removed (its
// month's sums hold them, for every month before the newest run's). Runs fold a whole
// month at a time, only the months not folded yet are looked at, and a month once folded
// stays folded; a run recorded late into a folded month keeps no figures of its own.
void FoldPastRetention(Database& database, int retention_days, const MonthLines& lines);

}  // namespace marfin::history
