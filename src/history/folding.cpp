// Folding whole months in SQL: the month's rows summed per conference into month_conferences
// (added to what a month folded before holds), then removed; the first month not folded is
// kept in the store table, so a month once folded stays folded whatever the retention
// period becomes.
#include "history/folding.h"

#include "history/calendar.h"
#include "history/store.h"

namespace marfin::history {

void FoldPastRetention(Database& database, int retention_days, const std::string& first_unfolded) {
    Statement newest(database, "SELECT max(stamp) FROM runs");
    std::optional<Date> day = newest.Step() ? StampDate(newest.Text(0)) : std::nullopt;
    if (!day) return;
    std::string line = MonthText(*day - std::chrono::days{retention_days});
    if (line <= first_unfolded) return;
    Statement sum(database,
                  "INSERT INTO month_conferences (month, conference_id, messages) "
                  "SELECT substr(r.stamp, 1, 7), m.conference_id, sum(m.messages) "
                  "FROM runs r JOIN run_conferences m USING (run_id) "
                  "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1, 2 "
                  "ON CONFLICT DO UPDATE SET messages = messages + excluded.messages");
    sum.Bind(1, first_unfolded).Bind(2, line).Run();
    Statement remove(database,
                     "DELETE FROM run_conferences WHERE run_id IN "
                     "(SELECT run_id FROM runs WHERE stamp >= ?1 AND stamp < ?2)");
    remove.Bind(1, first_unfolded).Bind(2, line).Run();
    StoreFirstUnfoldedMonth(database, line);
}

}  // namespace marfin::history
