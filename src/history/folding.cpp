// Removing whole months' run figures; the first month not folded is kept in the store
// table, so a month once folded stays folded whatever the retention period becomes.
#include "history/folding.h"

#include <algorithm>
#include <string>

#include "history/calendar.h"

namespace marfin::history {

void FoldPastRetention(Database& database, int retention_days, const MonthLines& lines) {
    Statement newest(database, "SELECT max(stamp) FROM runs");
    std::optional<Date> day = newest.Step() ? StampDate(newest.Text(0)) : std::nullopt;
    if (!day) return;
    // Only months already summed can fold (the newest run's month never does).
    std::string line =
        std::min(MonthText(*day - std::chrono::days{retention_days}), lines.summed_before);
    if (line <= lines.folded_before) return;
    Statement remove(database,
                     "DELETE FROM run_mail WHERE run_id IN "
                     "(SELECT run_id FROM runs WHERE stamp >= ?1 AND stamp < ?2)");
    remove.Bind(1, lines.folded_before).Bind(2, line).Run();
    StoreFoldedBefore(database, line);
}

}  // namespace marfin::history
