// Removing a month's run rows; the first month not folded is kept in the store table, so
// a month once folded stays folded whatever the retention period becomes.
#include "history/folding.h"

#include <string>
#include <vector>

#include "history/calendar.h"

namespace marfin::history {

namespace {

constexpr char kFoldedBefore[] = "folded_before";

// The first month not folded: the month of the newest run's date less the retention
// period, or the stored one when that is later.
std::string FoldLine(Database& database, int retention_days) {
    Statement newest(database, "SELECT max(stamp) FROM runs");
    std::optional<Date> day = newest.Step() ? StampDate(newest.Text(0)) : std::nullopt;
    std::string line = day ? MonthText(*day - std::chrono::days{retention_days}) : "";
    Statement stored(database, "SELECT value FROM store WHERE key = ?1");
    stored.Bind(1, kFoldedBefore);
    std::string before = stored.Step() ? stored.Text(0) : "";
    if (line > before) {
        Statement keep(database,
                       "INSERT INTO store (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        keep.Bind(1, kFoldedBefore).Bind(2, line).Run();
        return line;
    }
    return before;
}

}  // namespace

void FoldPastRetention(Database& database, int retention_days) {
    std::string line = FoldLine(database, retention_days);
    if (line.empty()) return;
    std::vector<std::int64_t> runs;
    Statement due(database, "SELECT run_id FROM runs WHERE folded = 0 AND stamp < ?1");
    due.Bind(1, line);
    while (due.Step()) runs.push_back(due.Int(0));
    Statement remove(database, "DELETE FROM run_conferences WHERE run_id = ?1");
    Statement mark(database, "UPDATE runs SET folded = 1 WHERE run_id = ?1");
    for (std::int64_t run : runs) {
        remove.Bind(1, run).Run();
        mark.Bind(1, run).Run();
    }
}

}  // namespace marfin::history
