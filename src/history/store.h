// The store table's month line: months before folded_before keep their conference figures
// only summed per month ("0000-00" when nothing is folded).
#pragma once

#include <string>

#include "history/database.h"

namespace marfin::history {

std::string ReadFoldedBefore(Database& database);

// Inside the recording's transaction.
void StoreFoldedBefore(Database& database, const std::string& month);

}  // namespace marfin::history
