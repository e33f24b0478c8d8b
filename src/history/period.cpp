// The bulletin's period: the network totals and days of the period and the one before it
// from the totals boxes, summed by SQL; the conferences of the period from its runs' rows
// (or its folded months' rows).
#include "history/period.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "common/cp437.h"
#include "history/database.h"
#include "history/figure_bound.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

PeriodReport History::Period(PeriodKind kind, Date as_of) const {
    Database& database = *database_;
    database.SetAction("cannot read history");
    ReadTransaction transaction(database);
    PeriodReport report;
    report.kind = kind;
    report.as_of = as_of;
    report.current = PeriodOf(kind, as_of);
    report.previous = PeriodBefore(kind, as_of);
    Days counted{report.current.first, as_of};
    auto length = static_cast<std::size_t>(report.current.Count());
    report.daily.assign(length, 0);
    report.runs.assign(length, 0);

    std::map<std::int64_t, PeriodNetwork> networks;
    auto network = [&networks, length](std::int64_t id) -> PeriodNetwork& {
        PeriodNetwork& n = networks[id];
        n.daily.resize(length);
        return n;
    };
    Statement previous(database,
                       "SELECT t.network_id, sum(t.messages) FROM runs r "
                       "JOIN run_networks t USING (run_id) "
                       "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1");
    BindSpan(previous, report.previous);
    while (previous.Step()) network(previous.Int(0)).messages.previous = previous.Int(1);
    Statement days(database,
                   "SELECT substr(r.stamp, 1, 10), t.network_id, sum(t.messages) FROM runs r "
                   "JOIN run_networks t USING (run_id) "
                   "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1, 2");
    BindSpan(days, counted);
    while (days.Step()) {
        std::optional<std::size_t> day = DayIndex(days.TextView(0), report.current);
        if (!day) continue;
        PeriodNetwork& n = network(days.Int(1));
        n.daily[*day] = days.Int(2);
        n.messages.current = AddMessages(n.messages.current, days.Int(2), database, "a network");
    }
    Statement all(database,
                  "SELECT sum(iif(r.stamp >= ?3, t.messages, 0)), "
                  "sum(iif(r.stamp < ?3, t.messages, 0)) FROM runs r "
                  "JOIN run_networks t USING (run_id) WHERE r.stamp >= ?1 AND r.stamp < ?2");
    BindSpan(all, {report.previous.first, as_of});
    all.Bind(3, From(counted));
    if (all.Step()) report.messages = {all.Int(0), all.Int(1)};
    Statement daily(database,
                    "SELECT substr(r.stamp, 1, 10), count(DISTINCT r.run_id), sum(t.messages) "
                    "FROM runs r LEFT JOIN run_networks t USING (run_id) "
                    "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1");
    BindSpan(daily, counted);
    while (daily.Step()) {
        if (std::optional<std::size_t> day = DayIndex(daily.TextView(0), report.current)) {
            report.runs[*day] = static_cast<int>(daily.Int(1));
            report.daily[*day] = daily.Int(2);
        }
    }

    std::vector<std::int64_t> order = NetworksShown(database, {report.previous.first, as_of});
    ConferenceSums sums = SumConferences(database, counted);
    report.partial = sums.partial;
    auto conferences = ConferenceNames(database, sums.messages);
    std::set<std::int64_t> without_totals;  // networks of no totals box of the two periods: last
    for (std::size_t i = 0; i < sums.messages.size(); ++i) {
        std::int64_t messages = sums.messages[i].messages;
        if (messages <= 0 || !conferences[i]) continue;
        const ConferenceName& c = *conferences[i];
        if (networks.count(c.network_id) == 0) without_totals.insert(c.network_id);
        network(c.network_id).conferences.push_back({c.number, c.name, messages});
    }
    order.insert(order.end(), without_totals.begin(), without_totals.end());
    auto names = NetworkNames(database);
    for (std::int64_t id : order) {
        auto found = networks.find(id);
        if (found == networks.end()) continue;
        PeriodNetwork& n = found->second;
        n.network = names[id];
        // By name (its code page 437 bytes, each worked out once) and number.
        std::vector<std::pair<std::string, PeriodConference>> keyed;
        for (PeriodConference& c : n.conferences)
            keyed.push_back({Cp437Bytes(c.name), std::move(c)});
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first, a.second.number) < std::tie(b.first, b.second.number);
        });
        n.conferences.clear();
        for (auto& entry : keyed) n.conferences.push_back(std::move(entry.second));
        report.networks.push_back(std::move(n));
        networks.erase(found);
    }
    CheckFigures(database, report);
    return report;
}

}  // namespace marfin::history
