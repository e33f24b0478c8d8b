// The web page's queries of days, feeds and conferences: each reads only the runs of its
// window (a range of the stamp index and the rows keyed by those runs), so its time and
// memory stay flat however long the history grows. Sums are SQL's (sum() stops at an
// overflow); names that order a list are compared as the BBS's code page 437 bytes, as
// before they were stored as UTF-8.
#include "history/trends.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "common/cp437.h"
#include "history/database.h"
#include "history/figure_bound.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

namespace {

using std::chrono::days;

constexpr char kRead[] = "cannot read history";

}  // namespace

Days WindowOf(Date as_of, int count) { return {as_of - days{count - 1}, as_of}; }

DailyMail History::MailPerDay(Date as_of, int count) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    DailyMail mail;
    mail.days = WindowOf(as_of, count);
    const auto length = static_cast<std::size_t>(mail.days.Count());
    mail.runs.assign(length, 0);
    mail.first_run = FirstRunDate(database);
    Statement runs(database,
                   "SELECT substr(stamp, 1, 10), count(*) FROM runs "
                   "WHERE stamp >= ?1 AND stamp < ?2 GROUP BY 1");
    BindSpan(runs, mail.days);
    while (runs.Step()) {
        if (auto day = DayIndex(runs.TextView(0), mail.days))
            mail.runs[*day] = static_cast<int>(runs.Int(1));
    }
    std::map<std::int64_t, std::vector<std::int64_t>> series;
    Statement per_day(database,
                      "SELECT substr(r.stamp, 1, 10), t.network_id, sum(t.messages) "
                      "FROM runs r JOIN run_networks t USING (run_id) "
                      "WHERE r.stamp >= ?1 AND r.stamp < ?2 GROUP BY 1, 2");
    BindSpan(per_day, mail.days);
    while (per_day.Step()) {
        std::vector<std::int64_t>& messages = series[per_day.Int(1)];
        messages.resize(length);
        if (auto day = DayIndex(per_day.TextView(0), mail.days)) messages[*day] = per_day.Int(2);
    }
    auto names = NetworkNames(database);
    for (std::int64_t id : NetworksIn(database, mail.days)) {
        std::vector<std::int64_t>& messages = series[id];
        messages.resize(length);
        mail.networks.push_back({names[id], std::move(messages)});
    }
    CheckFigures(database, mail);
    return mail;
}

std::vector<SilentFeed> History::SilentFeeds(Date as_of, int count) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    struct Seen {
        Date day;
        std::int64_t messages;
    };
    Days window = WindowOf(as_of, count);
    std::map<std::int64_t, std::vector<Seen>> runs_of;
    Statement lines(database,
                    "SELECT substr(r.stamp, 1, 10), t.network_id, t.messages "
                    "FROM runs r JOIN run_networks t USING (run_id) "
                    "WHERE r.stamp >= ?1 AND r.stamp < ?2 ORDER BY r.stamp, r.run_id");
    BindSpan(lines, window);
    while (lines.Step()) {
        if (std::optional<Date> day = ParseDate(lines.TextView(0))) {
            runs_of[lines.Int(1)].push_back({*day, lines.Int(2)});
        }
    }
    auto names = NetworkNames(database);
    std::vector<SilentFeed> silent;
    for (std::int64_t id : NetworksIn(database, window)) {
        const std::vector<Seen>& seen = runs_of[id];
        auto last_mail =
            std::find_if(seen.rbegin(), seen.rend(), [](const Seen& s) { return s.messages > 0; });
        if (last_mail == seen.rend()) continue;  // no mail in the window at all
        auto quiet = static_cast<int>(last_mail - seen.rbegin());
        if (quiet < 3) continue;
        Days span{seen[seen.size() - static_cast<std::size_t>(quiet)].day, seen.back().day};
        if (span.last - span.first < days{2}) continue;
        silent.push_back({names[id], last_mail->day, quiet, span});
    }
    return silent;
}

BusiestConferences History::Busiest(Date as_of, int count, int window) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    BusiestConferences busiest;
    busiest.days = WindowOf(as_of, window);
    ConferenceSums sums = SumConferences(database, busiest.days);
    busiest.partial = sums.partial;
    // Only the conferences with at least the count-th most messages can be among the
    // busiest: their names are read, one by one, and they are put in order.
    std::vector<std::int64_t> most;
    for (const ConferenceSum& sum : sums.messages) {
        if (sum.messages > 0) most.push_back(sum.messages);
    }
    auto keep = std::min(most.size(), static_cast<std::size_t>(std::max(count, 0)));
    if (keep == 0) return busiest;
    std::nth_element(most.begin(), most.begin() + static_cast<std::ptrdiff_t>(keep - 1), most.end(),
                     std::greater<>());
    const std::int64_t least = most[keep - 1];
    for (const ConferenceSum& sum : sums.messages) {
        if (sum.messages < least) continue;
        if (std::optional<ConferenceName> c = ConferenceNameOf(database, sum.id)) {
            busiest.conferences.push_back({c->number, c->name, c->network, sum.messages});
        }
    }
    std::sort(busiest.conferences.begin(), busiest.conferences.end(),
              [](const ConferenceTotal& a, const ConferenceTotal& b) {
                  if (a.messages != b.messages) return a.messages > b.messages;
                  if (a.number != b.number) return a.number < b.number;
                  if (a.network != b.network) return Cp437Less(a.network, b.network);
                  return Cp437Less(a.name, b.name);
              });
    if (busiest.conferences.size() > keep) busiest.conferences.resize(keep);
    std::unordered_set<std::int64_t> new_numbers;
    for (const NewConference& c : NewConferencesIn(database, busiest.days))
        new_numbers.insert(c.conference.number);
    for (ConferenceTotal& c : busiest.conferences)
        c.first_mail_in_window = new_numbers.count(c.number) > 0;
    return busiest;
}

DormantConferences History::Dormant(Date as_of, int count) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    DormantConferences dormant;
    dormant.days = WindowOf(as_of, count);
    std::optional<Date> first_run = FirstRunDate(database);
    dormant.covered = first_run && *first_run < dormant.days.first;
    if (!dormant.covered) return dormant;

    // Each number with mail before the window whose latest mail came before the window, or
    // after as_of (it may or may not have had mail in the window: the window's runs say),
    // under the name and network of its latest mail (of the conferences first met by as_of;
    // the earliest one when several share the day).
    std::string as_of_text = DateText(as_of), before = DateText(dormant.days.first);
    // The numbers of the conferences whose latest mail is outside the window, then each
    // such number's days over all its conferences (through the index on numbers).
    Statement candidates(database,
                         "SELECT DISTINCT number FROM conferences "
                         "WHERE first_mail <= ?1 AND (last_mail < ?2 OR last_mail > ?1)");
    candidates.Bind(1, as_of_text).Bind(2, before);
    Statement numbers(database,
                      "SELECT number, max(last_mail) FROM conferences "
                      "WHERE number = ?3 AND first_mail <= ?1 "
                      "GROUP BY number HAVING min(first_mail) < ?2 "
                      "AND (max(last_mail) < ?2 OR max(last_mail) > ?1)");
    numbers.Bind(1, as_of_text).Bind(2, before);
    Statement latest(database,
                     "SELECT c.name, n.name FROM conferences c JOIN networks n USING (network_id) "
                     "WHERE c.number = ?1 AND c.first_mail <= ?2 "
                     "ORDER BY c.last_mail DESC, c.conference_id LIMIT 1");
    std::map<std::int64_t, DormantConference> unsure;
    while (candidates.Step()) {
        numbers.Reset();
        numbers.Bind(3, candidates.Int(0));
        if (!numbers.Step()) continue;
        std::int64_t number = numbers.Int(0);
        std::string last = numbers.Text(1);
        latest.Reset();
        latest.Bind(1, number).Bind(2, as_of_text);
        if (!latest.Step()) continue;
        DormantConference conference{number, latest.Text(0), latest.Text(1), ParseDate(last)};
        if (last > as_of_text) {
            conference.last_mail.reset();
            unsure[number] = std::move(conference);
        } else {
            dormant.conferences.push_back(std::move(conference));
        }
    }
    if (!unsure.empty()) {
        // The window's runs newest first, until every number is settled; folded months that
        // it holds whole count by their rows, and one it holds in part leaves them unsettled.
        Statement mail(database,
                       "SELECT c.number FROM runs r JOIN run_conferences m USING (run_id) "
                       "JOIN conferences c USING (conference_id) "
                       "WHERE r.stamp >= ?1 AND r.stamp < ?2 AND m.messages > 0 "
                       "ORDER BY r.stamp DESC");
        BindSpan(mail, dormant.days);
        while (!unsure.empty() && mail.Step()) unsure.erase(mail.Int(0));
        FoldedMonths folded = FoldedMonthsOf(database, dormant.days);
        Statement month(database,
                        "SELECT c.number FROM month_conferences m "
                        "JOIN conferences c USING (conference_id) "
                        "WHERE m.month = ?1 AND m.messages > 0");
        for (const std::string& whole : folded.whole) {
            month.Reset();
            month.Bind(1, whole);
            while (!unsure.empty() && month.Step()) unsure.erase(month.Int(0));
        }
        if (!folded.partial) {
            for (auto& entry : unsure) dormant.conferences.push_back(std::move(entry.second));
        }
    }
    std::stable_sort(dormant.conferences.begin(), dormant.conferences.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    return dormant;
}

}  // namespace marfin::history
