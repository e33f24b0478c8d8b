// The page's longer views: the last months per network, the busiest days of the window and
// the conferences new in it, each a query of SQL's over the runs of its span (or, for the
// new conferences, the conferences table's days of first mail).
#include <map>

#include "history/database.h"
#include "history/figure_bound.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

namespace {

constexpr char kRead[] = "cannot read history";

}  // namespace

std::vector<NewConference> NewConferencesIn(Database& database, const Days& days) {
    std::vector<NewConference> found;
    std::optional<Date> first_run = FirstRunDate(database);
    if (!first_run) return found;
    // The conferences whose first mail lies in days, of a number with none earlier (a
    // number's rows met the same day: the first of them).
    Statement select(database,
                     "SELECT c.number, c.first_mail, c.name, n.name "
                     "FROM conferences c JOIN networks n USING (network_id) "
                     "WHERE c.first_mail >= ?1 AND c.first_mail <= ?2 AND c.first_mail > ?3 "
                     "AND NOT EXISTS (SELECT 1 FROM conferences o "
                     "                WHERE o.number = c.number AND o.first_mail < c.first_mail) "
                     "ORDER BY c.number, c.conference_id");
    select.Bind(1, From(days)).Bind(2, DateText(days.last)).Bind(3, DateText(*first_run));
    // A number whose mail went to a tally file no box shows before (a network field mended
    // since) is no new conference: its earlier mail is in that file's records.
    Statement unshown(database,
                      "SELECT 1 FROM run_unshown_conferences u JOIN conferences c "
                      "USING (conference_id) JOIN runs r USING (run_id) "
                      "WHERE c.number = ?1 AND u.messages > 0 AND r.stamp < ?2 LIMIT 1");
    while (select.Step()) {
        std::optional<Date> first = ParseDate(select.TextView(1));
        if (!first || (!found.empty() && found.back().conference.number == select.Int(0)))
            continue;
        unshown.Reset();
        unshown.Bind(1, select.Int(0)).Bind(2, DateText(*first));
        if (unshown.Step()) continue;
        found.push_back({{select.Int(0), select.Text(2), select.Text(3)}, *first});
    }
    return found;
}

std::vector<NewConference> History::NewConferences(Date as_of, int count) const {
    database_->SetAction(kRead);
    ReadTransaction transaction(*database_);
    return NewConferencesIn(*database_, WindowOf(as_of, count));
}

std::vector<BusyDay> History::BusiestDays(Date as_of, int count, int window) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    Statement select(database,
                     "SELECT substr(r.stamp, 1, 10) AS day, count(DISTINCT r.run_id), "
                     "sum(t.messages) AS messages FROM runs r JOIN run_networks t USING (run_id) "
                     "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY day HAVING messages > 0 "
                     "ORDER BY messages DESC, day DESC LIMIT ?3");
    BindSpan(select, WindowOf(as_of, window));
    select.Bind(3, std::int64_t{count});
    std::vector<BusyDay> busiest;
    while (select.Step()) {
        if (std::optional<Date> day = ParseDate(select.TextView(0)))
            busiest.push_back({*day, static_cast<int>(select.Int(1)), select.Int(2)});
    }
    return busiest;
}

MonthlyMail History::Months(Date as_of, int count) const {
    using std::chrono::months;
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    MonthlyMail mail;
    mail.first_run = FirstRunDate(database);
    std::chrono::year_month last{std::chrono::year_month_day{as_of}.year(),
                                 std::chrono::year_month_day{as_of}.month()};
    std::map<std::string, std::size_t> index;  // "2026-12" to its place in mail.months
    for (int back = count - 1; back >= 0; --back) {
        std::chrono::year_month month = last - months{back};
        Date first = std::chrono::sys_days{month / 1};
        Date end = std::min(as_of, Date{std::chrono::sys_days{month / std::chrono::last}});
        index[MonthText(first)] = mail.months.size();
        mail.months.push_back({{first, end}, 0, {}, 0});
    }
    Days span{mail.months.front().days.first, as_of};
    auto names = NetworkNames(database);
    std::map<std::int64_t, std::size_t> column;
    for (std::int64_t id : NetworksIn(database, span)) {
        column[id] = mail.networks.size();
        mail.networks.push_back(names[id]);
    }
    for (MonthMail& month : mail.months) month.messages.assign(mail.networks.size(), 0);
    auto month_of = [&](std::string_view text) -> MonthMail* {
        auto found = index.find(std::string(text));
        return found == index.end() ? nullptr : &mail.months[found->second];
    };
    // Each network's lines added up per month as the runs come in the order of their
    // stamps: a month's runs come one after another, and a GROUP BY would sort a year's
    // lines of every network first. A stamp's month is its first seven bytes ("2026-12").
    Statement per_network(database,
                          "SELECT r.stamp, t.network_id, t.messages "
                          "FROM runs r JOIN run_networks t USING (run_id) "
                          "WHERE r.stamp >= ?1 AND r.stamp < ?2 ORDER BY r.stamp");
    BindSpan(per_network, span);
    std::string month_text;
    MonthMail* of_row = nullptr;
    while (per_network.Step()) {
        if (std::string_view month = per_network.TextView(0).substr(0, 7); month != month_text) {
            month_text = month;
            of_row = month_of(month_text);
        }
        auto place = column.find(per_network.Int(1));
        if (of_row && place != column.end()) {
            std::int64_t& sum = of_row->messages[place->second];
            sum = AddMessages(sum, per_network.Int(2), database, "a network's month");
        }
    }
    Statement runs(database,
                   "SELECT substr(stamp, 1, 7), count(*) FROM runs "
                   "WHERE stamp >= ?1 AND stamp < ?2 GROUP BY 1");
    BindSpan(runs, span);
    while (runs.Step()) {
        if (MonthMail* month = month_of(runs.TextView(0)))
            month->runs = static_cast<int>(runs.Int(1));
    }
    // All networks: the month's sums added up (a second pass over the rows would take as
    // long as the first).
    for (MonthMail& month : mail.months) {
        for (std::int64_t messages : month.messages)
            month.all = AddMessages(month.all, messages, database, "a month");
    }
    CheckFigures(database, mail);
    return mail;
}

}  // namespace marfin::history
