// Reading a span of days: range scans on runs.stamp and on the keys of the rows of those
// runs. A span's conference figures are added up here as the rows stream by: a GROUP BY on
// conference_id would sort every row of the span first (SQLite reads them in run order),
// which takes twice as long on a month of a large board's runs.
#include "history/window.h"

#include <algorithm>

#include "history/store.h"

namespace marfin::history {

void BindSpan(Statement& statement, const Days& days, int first) {
    statement.Bind(first, From(days)).Bind(first + 1, To(days));
}

std::optional<std::size_t> DayIndex(std::string_view day, const Days& days) {
    std::optional<Date> date = ParseDate(day);
    if (!date || !days.Contains(*date)) return std::nullopt;
    return static_cast<std::size_t>((*date - days.first).count());
}

std::vector<std::int64_t> NetworksShown(Database& database, const Days& days) {
    // Each network's latest line (the runs oldest first: the last one seen wins).
    struct Latest {
        std::string stamp;
        std::int64_t position;
    };
    std::unordered_map<std::int64_t, Latest> latest;
    Statement lines(database,
                    "SELECT t.network_id, r.stamp, t.position FROM runs r "
                    "JOIN run_networks t USING (run_id) "
                    "WHERE r.stamp >= ?1 AND r.stamp < ?2 ORDER BY r.stamp, r.run_id");
    BindSpan(lines, days);
    while (lines.Step()) latest[lines.Int(0)] = {lines.Text(1), lines.Int(2)};
    std::vector<std::pair<std::int64_t, Latest>> all(latest.begin(), latest.end());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        if (a.second.stamp != b.second.stamp) return a.second.stamp > b.second.stamp;
        if (a.second.position != b.second.position) return a.second.position < b.second.position;
        return a.first < b.first;
    });
    std::vector<std::int64_t> ids;
    for (const auto& entry : all) ids.push_back(entry.first);
    return ids;
}

std::unordered_map<std::int64_t, std::string> NetworkNames(Database& database) {
    Statement select(database, "SELECT network_id, name FROM networks");
    std::unordered_map<std::int64_t, std::string> names;
    while (select.Step()) names.emplace(select.Int(0), select.Text(1));
    return names;
}

FoldedMonths FoldedMonthsOf(Database& database, const Days& days) {
    FoldedMonths folded;
    std::string folded_before = ReadFoldedBefore(database);
    Statement any_run(database, "SELECT 1 FROM runs WHERE stamp >= ?1 AND stamp < ?2 LIMIT 1");
    for (Date first = MonthStart(days.first); first <= days.last;
         first = PeriodOf(PeriodKind::Month, first).last + std::chrono::days{1}) {
        std::string month = MonthText(first);
        if (month >= folded_before) break;
        Days whole = PeriodOf(PeriodKind::Month, first);
        Days inside{std::max(whole.first, days.first), std::min(whole.last, days.last)};
        any_run.Reset();
        BindSpan(any_run, inside);
        if (!any_run.Step()) continue;  // no run of the month is dated in days
        if (days.Contains(whole.first) && days.Contains(whole.last)) {
            folded.whole.push_back(month);
        } else {
            folded.partial = true;
        }
    }
    return folded;
}

ConferenceSums SumConferences(Database& database, const Days& days) {
    ConferenceSums sums;
    sums.messages.reserve(1 << 14);  // a large board's conferences without a rehash
    auto add = [&](std::int64_t id, std::int64_t messages) {
        std::int64_t& sum = sums.messages[id];
        sum = AddMessages(sum, messages, database, "a conference");
    };
    Statement runs(database,
                   "SELECT m.conference_id, m.messages FROM runs r "
                   "JOIN run_conferences m USING (run_id) WHERE r.stamp >= ?1 AND r.stamp < ?2");
    BindSpan(runs, days);
    while (runs.Step()) add(runs.Int(0), runs.Int(1));
    FoldedMonths folded = FoldedMonthsOf(database, days);
    sums.partial = folded.partial;
    Statement month(database,
                    "SELECT conference_id, messages FROM month_conferences WHERE month = ?1");
    for (const std::string& whole : folded.whole) {
        month.Reset();
        month.Bind(1, whole);
        while (month.Step()) add(month.Int(0), month.Int(1));
    }
    return sums;
}

std::unordered_map<std::int64_t, ConferenceName> ConferenceNames(
    Database& database, const std::unordered_map<std::int64_t, std::int64_t>& ids) {
    std::unordered_map<std::int64_t, ConferenceName> names;
    if (ids.empty()) return names;
    Statement select(database,
                     "SELECT c.conference_id, c.number, c.name, c.network_id, n.name "
                     "FROM conferences c JOIN networks n USING (network_id)");
    while (select.Step()) {
        std::int64_t id = select.Int(0);
        if (ids.count(id)) {
            names[id] = {select.Int(1), select.Text(2), select.Int(3), select.Text(4)};
        }
    }
    return names;
}

}  // namespace marfin::history
