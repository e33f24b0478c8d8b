// A month's conference figures summed into month_mail: when a run of a later month is
// recorded (the month is over), and when a run is recorded late into a month already
// summed. A conference's latest day of mail is the latest of its last_mail, its day in
// the latest month's row and the runs not summed: last_mail is moved only for the
// conferences of a month's row that the next row no longer has, or that a late run
// reaches past.
#pragma once

#include <string>

#include "history/conference_figures.h"
#include "history/database.h"

namespace marfin::history {

// Inside the recording's transaction: the runs dated from month `from` up to, not
// including, month `to` ("2026-12") summed per month.
void SumMonths(Database& database, const std::string& from, const std::string& to);

// Inside the recording's transaction: a run's figures, dated day ("2026-12-23"), added to
// the sums of its month.
void AddToMonth(Database& database, const std::string& day, const ConferenceFigures& figures);

}  // namespace marfin::history
