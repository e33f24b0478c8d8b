// Reading a span of days: range scans on runs.stamp and on the keys of the rows of those
// runs. A span's conference figures are added up as the rows stream by, run beside run,
// inside SQLite's loop: a GROUP BY on conference_id would sort every row of the span first
// (SQLite reads them in run order), which takes twice as long on a month of a large
// board's runs.
#include "history/window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "history/sqlite_library.h"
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

constexpr char kConferenceOverflow[] = "the messages of a conference add up past 64 bits";

// Sums per conference id of rows that come by runs (or months), each one's rows in
// ascending id: a large board's runs hold the same ids in the same order, so that each run
// is one pass beside the sums so far, and nothing is looked up. Add and Finish say false
// when a sum would leave 64 bits.
class RowSums {
public:
    bool Add(std::int64_t id, std::int64_t messages) {
        if (!part_.empty() && id <= part_.back().id && !Merge()) return false;  // the next run
        part_.push_back({id, messages});
        return true;
    }
    bool Finish() { return Merge(); }
    const std::vector<ConferenceSum>& Sums() const { return sums_; }
    std::vector<ConferenceSum> Take() { return std::move(sums_); }

private:
    bool Merge() {
        std::vector<ConferenceSum> merged;
        merged.reserve(sums_.size() + part_.size());
        auto a = sums_.begin(), b = part_.begin();
        while (a != sums_.end() || b != part_.end()) {
            if (b == part_.end() || (a != sums_.end() && a->id < b->id)) {
                merged.push_back(*a++);
            } else if (a == sums_.end() || b->id < a->id) {
                merged.push_back(*b++);
            } else {
                std::int64_t sum = 0;
                if (__builtin_add_overflow(a->messages, b->messages, &sum)) return false;
                merged.push_back({a->id, sum});
                ++a;
                ++b;
            }
        }
        sums_ = std::move(merged);
        part_.clear();
        return true;
    }

    std::vector<ConferenceSum> sums_, part_;
};

// add_up_conferences(conference_id, messages): the rows a statement reads, added up inside
// SQLite's own loop (a third cheaper than handing out each of a window's 300,000 rows to be
// added here), and handed back as one blob of the sums, (id, messages) in ascending id.
constexpr char kAddUp[] = "add_up_conferences";

RowSums** SumsOf(sqlite3_context* context, int bytes) {
    return static_cast<RowSums**>(Sqlite().aggregate_context(context, bytes));
}

void AddUpStep(sqlite3_context* context, int, sqlite3_value** values) {
    const SqliteLibrary& sqlite = Sqlite();
    RowSums** sums = SumsOf(context, sizeof(RowSums*));
    try {
        if (sums == nullptr) throw std::bad_alloc();
        if (*sums == nullptr) *sums = new RowSums;
        if (!(*sums)->Add(sqlite.value_int64(values[0]), sqlite.value_int64(values[1]))) {
            sqlite.result_error(context, kConferenceOverflow, -1);
        }
    } catch (const std::bad_alloc&) {
        sqlite.result_error(context, "out of memory", -1);
    }
}

void AddUpFinal(sqlite3_context* context) {
    const SqliteLibrary& sqlite = Sqlite();
    RowSums** kept = SumsOf(context, 0);
    std::unique_ptr<RowSums> sums(kept != nullptr ? *kept : nullptr);
    if (kept != nullptr) *kept = nullptr;
    try {
        if (sums && !sums->Finish()) {
            sqlite.result_error(context, kConferenceOverflow, -1);
            return;
        }
        const std::vector<ConferenceSum> none;
        const std::vector<ConferenceSum>& added = sums ? sums->Sums() : none;
        sqlite.result_blob(context, added.data(),
                           static_cast<int>(added.size() * sizeof(ConferenceSum)),
                           SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite.result_error(context, "out of memory", -1);
    }
}

// The sums a statement of add_up_conferences made, added into total.
void AddSums(Statement& statement, RowSums& total, const Database& database) {
    if (!statement.Step()) return;
    std::string bytes = statement.Blob(0);
    std::vector<ConferenceSum> sums(bytes.size() / sizeof(ConferenceSum));
    if (!sums.empty()) std::memcpy(sums.data(), bytes.data(), sums.size() * sizeof(ConferenceSum));
    for (const ConferenceSum& sum : sums) {
        if (!total.Add(sum.id, sum.messages)) database.Refuse(kConferenceOverflow);
    }
}

}  // namespace

void AddConferenceSums(Database& database) {
    database.AddAggregate(kAddUp, 2, AddUpStep, AddUpFinal);
}

ConferenceSums SumConferences(Database& database, const Days& days) {
    ConferenceSums sums;
    RowSums total;
    Statement runs(database, std::string("SELECT ") + kAddUp +
                                 "(m.conference_id, m.messages) FROM runs r "
                                 "JOIN run_conferences m USING (run_id) "
                                 "WHERE r.stamp >= ?1 AND r.stamp < ?2");
    BindSpan(runs, days);
    AddSums(runs, total, database);
    FoldedMonths folded = FoldedMonthsOf(database, days);
    sums.partial = folded.partial;
    Statement month(database, std::string("SELECT ") + kAddUp +
                                  "(conference_id, messages) FROM month_conferences "
                                  "WHERE month = ?1");
    for (const std::string& whole : folded.whole) {
        month.Reset();
        month.Bind(1, whole);
        AddSums(month, total, database);
    }
    if (!total.Finish()) database.Refuse(kConferenceOverflow);
    sums.messages = total.Take();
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
