// The store table's two month lines: months before folded_before keep their conference
// figures only summed per month, months before summed_before have their sums written (the
// month of the newest run is the first not summed).
#pragma once

#include <string>

#include "history/database.h"

namespace marfin::history {

struct MonthLines {
    std::string folded_before;  // "2026-01"; "0000-00" when nothing is folded
    std::string summed_before;

    bool Folded(const std::string& month) const { return month < folded_before; }
    bool Summed(const std::string& month) const { return month < summed_before; }
};

MonthLines ReadMonthLines(Database& database);

// Inside the recording's transaction.
void StoreFoldedBefore(Database& database, const std::string& month);
void StoreSummedBefore(Database& database, const std::string& month);

}  // namespace marfin::history
