// Summing a month: its runs' figures read in date order (one statement), merged with the
// month's row and written back as one text; then the days of latest mail that the latest
// row no longer holds are moved to last_mail.
#include "history/month_sums.h"

#include <chrono>
#include <vector>

#include "history/calendar.h"
#include "history/conference_directory.h"

namespace marfin::history {

namespace {

// A month's row, read into sums; false when it has none.
bool ReadMonth(Database& database, const std::string& month, FigureSums& sums) {
    Statement select(database, "SELECT conferences FROM month_mail WHERE month = ?1");
    select.Bind(1, month);
    if (!select.Step()) return false;
    if (!sums.AddMonthText(select.TextView(0))) database.Refuse(NotMonthFigures(month));
    return true;
}

// The day of the month of a stamp or a day's text; 0 when it is neither.
std::int64_t DayOfMonth(const std::string& text) {
    std::optional<Date> day = text.size() == 10 ? ParseDate(text) : StampDate(text);
    if (!day) return 0;
    return static_cast<unsigned>(std::chrono::year_month_day(*day).day());
}

std::string LatestMonth(Database& database) {
    Statement select(database, "SELECT max(month) FROM month_mail");
    return select.Step() ? select.Text(0) : "";
}

std::string DayText(const std::string& month, std::int64_t day) {
    return month + (day < 10 ? "-0" : "-") + std::to_string(day);
}

// The latest day of mail of each conference in `sums` (of month) that `unless` (another
// month's sums) does not hold, moved to its last_mail where that is earlier.
void MoveLastMail(Database& database, const std::string& month, const FigureSums& sums,
                  const FigureSums& unless) {
    Statement move(database,
                   "UPDATE conferences SET last_mail = ?2 WHERE conference_id = ?1 "
                   "AND (last_mail IS NULL OR last_mail < ?2)");
    const std::vector<std::int64_t>& days = sums.LastDays();
    const std::vector<std::int64_t>& kept = unless.LastDays();
    for (std::size_t id = 0; id < days.size(); ++id) {
        if (days[id] == 0 || (id < kept.size() && kept[id] != 0)) continue;
        move.Bind(1, static_cast<std::int64_t>(id)).Bind(2, DayText(month, days[id])).Run();
    }
}

// The month's row merged with sums. The latest month's row holds its conferences' latest
// days: a row that becomes the latest hands the days of the one before to last_mail (for
// the conferences it lacks), and the days of a row before the latest go there at once.
void WriteMonth(Database& database, std::int64_t largest_id, const std::string& month,
                const FigureSums& sums) {
    std::string latest = LatestMonth(database);
    FigureSums merged(largest_id);
    ReadMonth(database, month, merged);
    for (std::size_t id = 0; id < sums.Messages().size(); ++id) {
        merged.Add(static_cast<std::int64_t>(id), sums.Messages()[id], sums.LastDays()[id]);
    }
    Statement write(database,
                    "INSERT INTO month_mail (month, conferences) VALUES (?1, ?2) "
                    "ON CONFLICT (month) DO UPDATE SET conferences = excluded.conferences");
    write.Bind(1, month).Bind(2, FiguresText(merged.Figures())).Run();
    if (latest.empty() || month == latest) return;
    FigureSums latest_sums(largest_id);
    ReadMonth(database, latest, latest_sums);
    if (month > latest) {
        MoveLastMail(database, latest, latest_sums, merged);
    } else {
        MoveLastMail(database, month, sums, latest_sums);
    }
}

}  // namespace

void SumMonths(Database& database, const std::string& from, const std::string& to) {
    Statement runs(database,
                   "SELECT r.stamp, m.conferences FROM runs r JOIN run_mail m USING (run_id) "
                   "WHERE r.stamp >= ?1 AND r.stamp < ?2 ORDER BY r.stamp");
    runs.Bind(1, from).Bind(2, to);
    const std::int64_t largest = LargestConferenceId(database);
    std::string month;
    FigureSums sums(largest);
    bool any = false;
    while (runs.Step()) {
        std::string stamp = runs.Text(0);
        if (stamp.compare(0, 7, month) != 0) {
            if (any) WriteMonth(database, largest, month, sums);
            month = stamp.substr(0, 7);
            sums = FigureSums(largest);
        }
        any = true;
        if (!sums.AddRunText(runs.TextView(1), 1, DayOfMonth(stamp))) {
            database.Refuse(NotRunFigures(stamp));
        }
    }
    if (any) WriteMonth(database, largest, month, sums);
}

void AddToMonth(Database& database, const std::string& day, const ConferenceFigures& figures) {
    std::int64_t largest = LargestConferenceId(database);
    FigureSums sums(largest);
    std::int64_t day_of_month = DayOfMonth(day);
    for (const ConferenceFigure& figure : figures)
        sums.Add(figure.id, figure.messages, day_of_month);
    WriteMonth(database, largest, day.substr(0, 7), sums);
}

}  // namespace marfin::history
