// Like-for-like comparisons: each network's messages in a span and in the span before,
// summed by SQL from the totals boxes of the runs dated in them; the span before is set
// beside only where the history holds all of it.
#include "history/database.h"
#include "history/figure_bound.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

namespace {

// ?1 and ?2: the current span; ?3 and ?4 the one before.
constexpr char kSums[] =
    "sum(iif(r.stamp >= ?1 AND r.stamp < ?2, t.messages, 0)), "
    "sum(iif(r.stamp >= ?3 AND r.stamp < ?4, t.messages, 0)) "
    "FROM runs r JOIN run_networks t USING (run_id) "
    "WHERE (r.stamp >= ?1 AND r.stamp < ?2) OR (r.stamp >= ?3 AND r.stamp < ?4)";

void BindSpans(Statement& statement, const LikeForLike& spans) {
    BindSpan(statement, spans.current);
    BindSpan(statement, spans.previous, 3);
}

}  // namespace

std::optional<double> Change::Percent() const {
    if (previous == 0 || previous_partial) return std::nullopt;
    return 100.0 * (static_cast<double>(current) - static_cast<double>(previous)) /
           static_cast<double>(previous);
}

Comparison CompareSpans(Database& database, const LikeForLike& spans,
                        std::vector<std::int64_t>* ids) {
    Comparison compared{spans.current, spans.previous, spans.so_far, std::nullopt, {}, {}};
    std::optional<Date> first_run = FirstRunDate(database);
    bool partial = !first_run || *first_run > spans.previous.first;
    if (partial && first_run) compared.history_begins = first_run;

    // Whether a network had mail before the current span: the runs before it newest first,
    // each looked up by its key, until one had.
    Statement earlier(database,
                      "SELECT 1 FROM runs r JOIN run_networks t USING (run_id) "
                      "WHERE t.network_id = ?1 AND t.messages > 0 AND r.stamp < ?2 "
                      "ORDER BY r.stamp DESC LIMIT 1");
    earlier.Bind(2, From(spans.current));
    auto names = NetworkNames(database);
    Statement per_network(database, std::string("SELECT t.network_id, ") + kSums +
                                        " GROUP BY t.network_id ORDER BY t.network_id");
    BindSpans(per_network, spans);
    while (per_network.Step()) {
        Change change{per_network.Int(1), per_network.Int(2), partial, false};
        if (!partial && change.previous == 0 && change.current > 0) {
            earlier.Reset();
            earlier.Bind(1, per_network.Int(0));
            change.first_mail = !earlier.Step();
        }
        compared.networks.push_back({names[per_network.Int(0)], change});
        if (ids) ids->push_back(per_network.Int(0));
    }
    Statement all(database, std::string("SELECT ") + kSums);
    BindSpans(all, spans);
    if (all.Step()) compared.all = {all.Int(0), all.Int(1), partial, false};
    CheckFigures(database, compared);
    return compared;
}

Comparison History::Compare(const LikeForLike& spans) const {
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    return CompareSpans(*database_, spans);
}

WeekAndMonth History::CompareWeekAndMonth(Date as_of) const {
    database_->SetAction("cannot read history");
    ReadTransaction transaction(*database_);
    return {CompareSpans(*database_, PeriodSoFar(PeriodKind::Week, as_of)),
            CompareSpans(*database_, PeriodSoFar(PeriodKind::Month, as_of))};
}

}  // namespace marfin::history
