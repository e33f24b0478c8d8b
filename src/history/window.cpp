// Reading a window of runs: range scans on runs.stamp and on the per-run tables' keys,
// and the conference figures of runs and months read from their texts.
#include "history/window.h"

#include <algorithm>

#include "history/conference_directory.h"
#include "history/conference_figures.h"
#include "history/conference_keys.h"
#include "history/store.h"

namespace marfin::history {

std::vector<WindowRun> RunsIn(Database& database, const Days& days) {
    Statement select(database,
                     "SELECT run_id, stamp FROM runs "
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
        runs.push_back(std::move(run));
    }
    Statement totals(database,
                     "SELECT network_id, position, messages FROM run_networks WHERE run_id = ?1");
    for (WindowRun& run : runs) {
        totals.Reset();
        totals.Bind(1, run.id);
        while (totals.Step()) run.totals.push_back({totals.Int(0), totals.Int(1), totals.Int(2)});
    }
    return runs;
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

ConferenceNames::ConferenceNames(Database& database) {
    ConferenceKeys keys = ConferenceKeys::Read(database);
    for (const ConferenceKey& key : keys.All()) {
        if (key.id < 0) continue;
        auto at = static_cast<std::size_t>(key.id);
        if (at >= by_id_.size()) {
            by_id_.resize(at + 1);
            known_.resize(at + 1);
        }
        by_id_[at] = {key.number, std::string(key.name), key.network_id};
        known_[at] = true;
    }
}

const ConferenceName& ConferenceNames::operator[](std::int64_t id) const {
    static const ConferenceName unknown;
    return Knows(id) ? by_id_[static_cast<std::size_t>(id)] : unknown;
}

bool ConferenceNames::Knows(std::int64_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < known_.size() &&
           known_[static_cast<std::size_t>(id)];
}

namespace {

// The figures of one run or one month, each text read from its row.
class FigureReader {
public:
    explicit FigureReader(Database& database)
        : database_(database),
          sums_(LargestConferenceId(database)),
          run_(database, "SELECT conferences FROM run_mail WHERE run_id = ?1"),
          month_(database, "SELECT conferences FROM month_mail WHERE month = ?1") {}

    // A run of a month not folded, and a month summed, always have their row.
    void AddRun(const WindowRun& run, std::int64_t sign) {
        run_.Bind(1, run.id);
        if (!run_.Step() || !sums_.AddRunText(run_.TextView(0), sign)) {
            database_.Refuse(NotRunFigures(run.stamp));
        }
        run_.Reset();
    }

    void AddMonth(const std::string& month) {
        month_.Bind(1, month);
        if (!month_.Step() || !sums_.AddMonthText(month_.TextView(0))) {
            database_.Refuse(NotMonthFigures(month));
        }
        month_.Reset();
    }

    const std::vector<std::int64_t>& Sums() const { return sums_.Messages(); }

private:
    Database& database_;
    FigureSums sums_;
    Statement run_, month_;
};

}  // namespace

ConferenceSums SumConferences(Database& database, const Days& days) {
    ConferenceSums sums;
    MonthLines lines = ReadMonthLines(database);
    FigureReader reader(database);
    for (Date first = MonthStart(days.first); first <= days.last;
         first = PeriodOf(PeriodKind::Month, first).last + std::chrono::days{1}) {
        Days month = PeriodOf(PeriodKind::Month, first);
        std::string month_text = MonthText(first);
        std::vector<WindowRun> inside, outside;
        for (WindowRun& run : RunsIn(database, month)) {
            (days.Contains(run.day) ? inside : outside).push_back(std::move(run));
        }
        if (inside.empty()) continue;
        if (lines.Folded(month_text)) {
            if (outside.empty() && days.Contains(month.first) && days.Contains(month.last)) {
                reader.AddMonth(month_text);
            } else {
                sums.partial = true;
            }
        } else if (lines.Summed(month_text) && outside.size() < inside.size()) {
            reader.AddMonth(month_text);
            for (const WindowRun& run : outside) reader.AddRun(run, -1);
        } else {
            for (const WindowRun& run : inside) reader.AddRun(run, 1);
        }
    }
    sums.messages = reader.Sums();
    return sums;
}

std::vector<std::optional<Date>> LatestMailOfRecentMonths(Database& database) {
    MonthLines lines = ReadMonthLines(database);
    std::int64_t largest = LargestConferenceId(database);
    std::vector<std::optional<Date>> latest(static_cast<std::size_t>(largest) + 1);
    auto saw = [&latest](std::int64_t id, Date day) {  // id from 1 to the largest
        auto& at = latest[static_cast<std::size_t>(id)];
        if (!at || *at < day) at = day;
    };
    Statement month(database,
                    "SELECT month, conferences FROM month_mail ORDER BY month DESC LIMIT 1");
    if (month.Step()) {
        std::string text = month.Text(0);
        FigureSums sums(largest);
        if (!sums.AddMonthText(month.TextView(1))) database.Refuse(NotMonthFigures(text));
        std::optional<Date> first = ParseDate(text + "-01");
        for (std::size_t id = 0; first && id < sums.LastDays().size(); ++id) {
            std::int64_t day = sums.LastDays()[id];
            if (day > 0) saw(static_cast<std::int64_t>(id), *first + std::chrono::days{day - 1});
        }
    }
    Statement runs(database,
                   "SELECT r.stamp, m.conferences FROM runs r JOIN run_mail m USING (run_id) "
                   "WHERE r.stamp >= ?1");
    runs.Bind(1, lines.summed_before);
    while (runs.Step()) {
        std::string stamp = runs.Text(0);
        std::optional<Date> day = StampDate(stamp);
        if (!day) continue;  // a stamp written by hand in another shape
        bool known = true;
        bool read = ReadFigures<2>(runs.TextView(1), [&](const std::array<std::int64_t, 2>& f) {
            if (f[0] < 1 || f[0] > largest) {
                known = false;
            } else if (f[1] > 0) {
                saw(f[0], *day);
            }
        });
        if (!read || !known) database.Refuse(NotRunFigures(stamp));
    }
    return latest;
}

}  // namespace marfin::history
