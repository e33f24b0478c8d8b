// The bound on the figures one answer of the history hands to a page or a bulletin: their
// magnitudes, added, within kLargestFigures, so that every sum, difference and scale made
// of them (a day's networks stacked in the chart, a column's total, a change) fits in 64
// bits with room to spare. No board's mail comes near: only figures written by hand do.
#pragma once

#include <cstdint>

#include "history/database.h"
#include "history/period.h"
#include "history/trends.h"

namespace marfin::history {

constexpr std::int64_t kLargestFigures = std::int64_t{1} << 60;

// Each throws the history's cause when the answer's figures pass the bound.
void CheckFigures(const Database& database, const DailyMail& mail);
void CheckFigures(const Database& database, const Comparison& compared);
void CheckFigures(const Database& database, const MonthlyMail& mail);
void CheckFigures(const Database& database, const PeriodReport& report);

}  // namespace marfin::history
