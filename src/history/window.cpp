// Reading a window of runs: range scans on runs.stamp and on the per-run tables' keys.
#include "history/window.h"

#include <algorithm>
#include <set>

namespace marfin::history {

std::vector<WindowRun> RunsIn(Database& database, const Days& days) {
    Statement select(database,
                     "SELECT run_id, stamp, folded FROM runs "
                     "WHERE stamp >= ?1 AND stamp < ?2 ORDER BY stamp, run_id");
    select.Bind(1, From(days)).Bind(2, To(days));
    std::vector<WindowRun> runs;
    while (select.Step()) {
        WindowRun run;
        run.id = select.Int(0);
        run.stamp = select.Text(1);
        std::optional<Date> day = StampDate(run.stamp);
        if (!day) continue;  // a stamp written by hand in another shape
        run.day = *day;
        run.folded = select.Int(2) != 0;
        runs.push_back(std::move(run));
    }
    return runs;
}

std::vector<NetworkLine> TotalsOf(Database& database, std::int64_t run) {
    Statement select(database,
                     "SELECT network_id, position, messages FROM run_networks WHERE run_id = ?1");
    select.Bind(1, run);
    std::vector<NetworkLine> lines;
    while (select.Step()) lines.push_back({select.Int(0), select.Int(1), select.Int(2)});
    return lines;
}

std::unordered_map<std::int64_t, std::string> NetworkNames(Database& database) {
    Statement select(database, "SELECT network_id, name FROM networks");
    std::unordered_map<std::int64_t, std::string> names;
    while (select.Step()) names.emplace(select.Int(0), select.Text(1));
    return names;
}

void NetworkOrder::Saw(std::int64_t network_id, const std::string& stamp, std::int64_t position) {
    latest_[network_id] = {stamp, position};
}

std::vector<std::int64_t> NetworkOrder::Sorted() const {
    std::vector<std::pair<std::int64_t, Latest>> all(latest_.begin(), latest_.end());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        if (a.second.stamp != b.second.stamp) return a.second.stamp > b.second.stamp;
        if (a.second.position != b.second.position) return a.second.position < b.second.position;
        return a.first < b.first;
    });
    std::vector<std::int64_t> ids;
    for (const auto& entry : all) ids.push_back(entry.first);
    return ids;
}

std::unordered_map<std::int64_t, ConferenceName> ConferenceNames(Database& database) {
    Statement select(database, "SELECT conference_id, number, name, network_id FROM conferences");
    std::unordered_map<std::int64_t, ConferenceName> names;
    while (select.Step()) {
        names.emplace(select.Int(0), ConferenceName{select.Int(1), select.Text(2), select.Int(3)});
    }
    return names;
}

ConferenceSums SumConferences(Database& database, const Days& days,
                              const std::vector<WindowRun>& runs) {
    ConferenceSums sums;
    Statement rows(database,
                   "SELECT conference_id, messages FROM run_conferences WHERE run_id = ?1");
    std::set<std::string> folded_months;
    for (const WindowRun& run : runs) {
        if (run.folded) {
            folded_months.insert(MonthText(run.day));
            continue;
        }
        rows.Bind(1, run.id);
        while (rows.Step()) sums.messages[rows.Int(0)] += rows.Int(1);
        rows.Reset();
    }
    Statement month_rows(database,
                         "SELECT conference_id, messages FROM month_conferences WHERE month = ?1");
    for (const std::string& month : folded_months) {
        Date first = *ParseDate(month + "-01");
        Days whole = PeriodOf(PeriodKind::Month, first);
        if (!days.Contains(whole.first) || !days.Contains(whole.last)) {
            sums.partial = true;
            continue;
        }
        month_rows.Bind(1, month);
        while (month_rows.Step()) sums.messages[month_rows.Int(0)] += month_rows.Int(1);
        month_rows.Reset();
    }
    return sums;
}

}  // namespace marfin::history
