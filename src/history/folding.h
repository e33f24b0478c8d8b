// Folding: past the retention period a month's runs keep their network totals and
// unlisted mail, but their conference figures only as the month's sums, so the history
// grows by a month's conferences, not a run's.
#pragma once

#include <string>

#include "history/database.h"

namespace marfin::history {

// Inside the recording's transaction: every month that ended more than retention_days
// before the newest run's date, and is not folded yet (first_unfolded is the first month
// not folded), has its runs' conference rows summed into one row per conference and
// removed. A month once folded stays folded; the newest run's month never folds.
void FoldPastRetention(Database& database, int retention_days, const std::string& first_unfolded);

}  // namespace marfin::history
