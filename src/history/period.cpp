// The bulletin's period: its network totals set beside the period before like for like,
// and its days, from the totals boxes summed by SQL; the conferences of the period from
// its runs' rows (or its folded months' rows).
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

namespace {

// With SoFar the spans come from PeriodSoFar; otherwise the last complete period as of that day is
// set beside the one just before it, found from its first day.
LikeForLike SpansShown(PeriodKind kind, Date as_of, PeriodShown shown) {
    if (shown == PeriodShown::SoFar) return PeriodSoFar(kind, as_of);
    Days complete = LastCompletePeriod(kind, as_of);
    return {complete, PeriodBefore(kind, complete.first), false};
}

// By name (its code page 437 bytes, each worked out once) and number.
void SortByName(std::vector<PeriodConference>& conferences) {
    std::vector<std::pair<std::string, PeriodConference>> keyed;
    // The key is read from the name before the conference is moved, as a braced list is evaluated
    // left to right.
    for (PeriodConference& c : conferences) keyed.push_back({Cp437Bytes(c.name), std::move(c)});
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Strings compare as unsigned bytes, so those from 128 on sort after ASCII; equal names
        // fall back to the lower number.
        return std::tie(a.first, a.second.number) < std::tie(b.first, b.second.number);
    });
    conferences.clear();
    for (auto& entry : keyed) conferences.push_back(std::move(entry.second));
}

}  // namespace

PeriodReport History::Period(PeriodKind kind, Date as_of, PeriodShown shown) const {
    Database& database = *database_;
    database.SetAction("cannot read history");
    // One read transaction spans every query below, so the totals, days and conferences describe
    // the same state of the history.
    ReadTransaction transaction(database);
    PeriodReport report;
    report.kind = kind;
    report.as_of = as_of;
    LikeForLike spans = SpansShown(kind, as_of, shown);
    report.period = PeriodOf(kind, spans.current.first);
    report.first_run = FirstRunDate(database);
    std::vector<std::int64_t> order;
    // Fills order in step with compared.networks: order[i] is the network_id of networks[i], which
    // the loop below relies on.
    report.compared = CompareSpans(database, spans, &order);
    const Days& counted = report.compared.current;
    auto length = static_cast<std::size_t>(report.period.Count());
    // Sized by the period and not by the span counted, so a day without runs, or outside the span,
    // stays at 0.
    report.daily.assign(length, 0);
    report.runs.assign(length, 0);

    std::map<std::int64_t, PeriodNetwork> networks;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const NetworkChange& change = report.compared.networks[i];
        // The zeroed daily list also marks the network as known to the comparison; the conference
        // loop tests for an empty one.
        networks[order[i]] = {change.network, {}, change.change, std::vector<std::int64_t>(length)};
    }
    Statement days(database,
                   "SELECT substr(r.stamp, 1, 10), t.network_id, sum(t.messages) FROM runs r "
                   "JOIN run_networks t USING (run_id) "
                   "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1, 2");
    BindSpan(days, counted);
    while (days.Step()) {
        std::optional<std::size_t> day = DayIndex(days.TextView(0), report.period);
        auto network = networks.find(days.Int(1));
        // Looked up with find, so that a row of a network not compared adds no entry to the map.
        if (day && network != networks.end()) network->second.daily[*day] = days.Int(2);
    }
    // The LEFT JOIN keeps a run that has no totals rows. A run with three networks gives three
    // joined rows, hence the DISTINCT: it counts once while its messages add up.
    Statement daily(database,
                    "SELECT substr(r.stamp, 1, 10), count(DISTINCT r.run_id), sum(t.messages) "
                    "FROM runs r LEFT JOIN run_networks t USING (run_id) "
                    "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1");
    BindSpan(daily, counted);
    while (daily.Step()) {
        if (std::optional<std::size_t> day = DayIndex(daily.TextView(0), report.period)) {
            report.runs[*day] = static_cast<int>(daily.Int(1));
            report.daily[*day] = daily.Int(2);
        }
    }

    ConferenceSums sums = SumConferences(database, counted);
    report.partial = sums.partial;
    auto conferences = ConferenceNames(database, sums.messages);
    auto names = NetworkNames(database);
    for (std::size_t i = 0; i < sums.messages.size(); ++i) {
        std::int64_t messages = sums.messages[i].messages;
        // conferences runs parallel to sums.messages; an entry without mail or without a name is
        // left out.
        if (messages <= 0 || !conferences[i]) continue;
        const ConferenceName& c = *conferences[i];
        PeriodNetwork& network = networks[c.network_id];  // one of no totals box: added
        // Just created by the lookup above: it gets its name, a zero for each day, and the overall
        // previous_partial, having no comparison of its own.
        if (network.daily.empty()) {
            network.network = names[c.network_id];
            network.messages.previous_partial = report.compared.all.previous_partial;
            network.daily.resize(length);
        }
        network.conferences.push_back({c.number, c.name, messages});
    }
    // In the network table's order.
    for (auto& [id, network] : networks) {
        SortByName(network.conferences);
        report.networks.push_back(std::move(network));
    }
    // Comes last, once the networks added for their conferences are in the report too.
    CheckFigures(database, report);
    return report;
}

}  // namespace marfin::history
