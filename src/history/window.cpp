// Reading a span of days: range scans on runs.stamp and on the keys of the rows of those
// runs. A span's conference figures are added up here as the rows stream by, run beside
// run: a GROUP BY on conference_id would sort every row of the span first (SQLite reads
// them in run order), which takes twice as long on a month of a large board's runs.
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

std::vector<std::int64_t> NetworksIn(Database& database, const Days& days) {
    // Each network asked after on its own, through the runs of the days and the totals
    // box's key: most are found at the first run, where gathering the networks of every
    // run's lines would sort them all.
    Statement select(database,
                     "SELECT n.network_id FROM networks n WHERE EXISTS ("
                     "SELECT 1 FROM runs r JOIN run_networks t "
                     "ON t.run_id = r.run_id AND t.network_id = n.network_id "
                     "WHERE r.stamp >= ?1 AND r.stamp < ?2) ORDER BY 1");
    BindSpan(select, days);
    std::vector<std::int64_t> ids;
    while (select.Step()) ids.push_back(select.Int(0));
    return ids;
}

std::optional<Date> FirstRunDate(Database& database) {
    Statement oldest(database, "SELECT min(stamp) FROM runs");
    if (!oldest.Step() || oldest.IsNull(0)) return std::nullopt;
    return StampDate(oldest.TextView(0));
}

std::unordered_map<std::int64_t, std::string> NetworkNames(Database& database) {
    Statement select(database, "SELECT network_id, name FROM networks");
    std::unordered_map<std::int64_t, std::string> names;
    while (select.Step()) names.emplace(select.Int(0), select.Text(1));
    return names;
}

FoldedMonths FoldedMonthsOf(Database& database, const Days& days) {
    FoldedMonths folded;
    std::string first_unfolded = FirstUnfoldedMonth(database);
    Statement any_run(database, "SELECT 1 FROM runs WHERE stamp >= ?1 AND stamp < ?2 LIMIT 1");
    for (Date first = MonthStart(days.first); first <= days.last;
         first = PeriodOf(PeriodKind::Month, first).last + std::chrono::days{1}) {
        std::string month = MonthText(first);
        if (month >= first_unfolded) break;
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

namespace {

// The rows of runs or months, each run's or month's in ascending id, added into sums: a
// large board's runs hold the same ids in the same order, so that each run is one pass
// beside the sums so far, and nothing is looked up.
class SumsOfRows {
public:
    explicit SumsOfRows(const Database& database) : database_(database) {}

    void Add(Statement& rows) {
        while (rows.Step()) {
            std::int64_t id = rows.Int(0);
            if (!part_.empty() && id <= part_.back().id) Merge();  // the next run's rows
            part_.push_back({id, rows.Int(1)});
        }
        Merge();
    }
    std::vector<ConferenceSum> Take() { return std::move(sums_); }

private:
    void Merge() {
        std::vector<ConferenceSum> merged;
        merged.reserve(sums_.size() + part_.size());
        auto a = sums_.begin(), b = part_.begin();
        while (a != sums_.end() || b != part_.end()) {
            if (b == part_.end() || (a != sums_.end() && a->id < b->id)) {
                merged.push_back(*a++);
            } else if (a == sums_.end() || b->id < a->id) {
                merged.push_back(*b++);
            } else {
                merged.push_back(
                    {a->id, AddMessages(a->messages, b->messages, database_, "a conference")});
                ++a;
                ++b;
            }
        }
        sums_ = std::move(merged);
        part_.clear();
    }

    const Database& database_;
    std::vector<ConferenceSum> sums_, part_;
};

}  // namespace

ConferenceSums SumConferences(Database& database, const Days& days) {
    ConferenceSums sums;
    SumsOfRows rows(database);
    Statement runs(database,
                   "SELECT m.conference_id, m.messages FROM runs r "
                   "JOIN run_conferences m USING (run_id) WHERE r.stamp >= ?1 AND r.stamp < ?2");
    BindSpan(runs, days);
    rows.Add(runs);
    FoldedMonths folded = FoldedMonthsOf(database, days);
    sums.partial = folded.partial;
    Statement month(database,
                    "SELECT conference_id, messages FROM month_conferences WHERE month = ?1");
    for (const std::string& whole : folded.whole) {
        month.Reset();
        month.Bind(1, whole);
        rows.Add(month);
    }
    sums.messages = rows.Take();
    return sums;
}

namespace {
constexpr char kConferenceName[] =
    "SELECT c.conference_id, c.number, c.name, c.network_id, n.name "
    "FROM conferences c JOIN networks n USING (network_id)";
}

std::vector<std::optional<ConferenceName>> ConferenceNames(Database& database,
                                                           const std::vector<ConferenceSum>& sums) {
    // The table read in id order beside the sums.
    std::vector<std::optional<ConferenceName>> names(sums.size());
    if (sums.empty()) return names;
    Statement select(database, std::string(kConferenceName) + " ORDER BY c.conference_id");
    std::size_t at = 0;
    while (at < sums.size() && select.Step()) {
        std::int64_t id = select.Int(0);
        while (at < sums.size() && sums[at].id < id) ++at;
        if (at < sums.size() && sums[at].id == id) {
            names[at] =
                ConferenceName{select.Int(1), select.Text(2), select.Int(3), select.Text(4)};
        }
    }
    return names;
}

std::optional<ConferenceName> ConferenceNameOf(Database& database, std::int64_t id) {
    Statement select(database, std::string(kConferenceName) + " WHERE c.conference_id = ?1");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return ConferenceName{select.Int(1), select.Text(2), select.Int(3), select.Text(4)};
}

}  // namespace marfin::history
