// The store table's month line ('folded_before'): the first month not folded; the months
// before it keep their conference figures only summed per month ("0000-00" when nothing is
// folded).
#pragma once

#include <string>

#include "history/database.h"

namespace marfin::history {

std::string FirstUnfoldedMonth(Database& database);

// Inside the recording's transaction.
void StoreFirstUnfoldedMonth(Database& database, const std::string& month);

}  // namespace marfin::history
