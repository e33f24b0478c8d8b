// Reading a window of runs: range scans on runs.stamp and on the per-run tables' keys.
#include "history/window.h"

#include <algorithm>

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

void ConferenceSums::Add(std::int64_t id, std::int64_t count) {
    auto at = static_cast<std::size_t>(id);
    if (at >= messages.size()) messages.resize(at + 1);
    messages[at] += count;
}

ConferenceSums SumConferences(Database& database, const Days& days) {
    ConferenceSums sums;
    Statement run_rows(database,
                       "SELECT conference_id, messages FROM run_conferences WHERE run_id = ?1");
    Statement month_rows(database,
                         "SELECT conference_id, messages FROM month_conferences WHERE month = ?1");
    auto add_run = [&](const WindowRun& run, std::int64_t sign) {
        run_rows.Bind(1, run.id);
        while (run_rows.Step()) sums.Add(run_rows.Int(0), sign * run_rows.Int(1));
        run_rows.Reset();
    };
    auto add_month = [&](Date first) {
        month_rows.Bind(1, MonthText(first));
        while (month_rows.Step()) sums.Add(month_rows.Int(0), month_rows.Int(1));
        month_rows.Reset();
    };
    for (Date first = MonthStart(days.first); first <= days.last;
         first = PeriodOf(PeriodKind::Month, first).last + std::chrono::days{1}) {
        Days month = PeriodOf(PeriodKind::Month, first);
        std::vector<WindowRun> inside, outside;
        bool folded = false;
        for (WindowRun& run : RunsIn(database, month)) {
            folded = folded || run.folded;
            (days.Contains(run.day) ? inside : outside).push_back(std::move(run));
        }
        if (inside.empty()) continue;
        if (folded) {
            if (outside.empty() && days.Contains(month.first) && days.Contains(month.last)) {
                add_month(first);
            } else {
                sums.partial = true;
            }
        } else if (outside.size() < inside.size()) {
            add_month(first);
            for (const WindowRun& run : outside) add_run(run, -1);
        } else {
            for (const WindowRun& run : inside) add_run(run, 1);
        }
    }
    return sums;
}

}  // namespace marfin::history
