// The web page's queries: each reads only the runs of its window (a range of the stamp
// index and the rows keyed by those runs), so its time and memory stay flat however long
// the history grows.
#include "history/trends.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "history/database.h"
#include "history/history.h"
#include "history/window.h"

namespace marfin::history {

namespace {

using std::chrono::days;

constexpr char kRead[] = "cannot read history";

Days LastDays(Date as_of, int count) { return {as_of - days{count - 1}, as_of}; }

}  // namespace

std::optional<double> Change::Percent() const {
    if (previous == 0) return std::nullopt;
    return 100.0 * static_cast<double>(current - previous) / static_cast<double>(previous);
}

DailyMail History::MailPerDay(Date as_of) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    DailyMail mail;
    mail.days = LastDays(as_of, 30);
    mail.runs.assign(30, 0);
    std::map<std::int64_t, std::vector<std::int64_t>> series;
    NetworkOrder order;
    for (const WindowRun& run : RunsIn(database, mail.days)) {
        int day = run.Index(mail.days);
        ++mail.runs[static_cast<std::size_t>(day)];
        for (const NetworkLine& line : run.totals) {
            std::vector<std::int64_t>& messages = series[line.network_id];
            messages.resize(30);
            messages[static_cast<std::size_t>(day)] += line.messages;
            order.Saw(line.network_id, run.stamp, line.position);
        }
    }
    auto names = NetworkNames(database);
    for (std::int64_t id : order.Sorted()) mail.networks.push_back({names[id], series[id]});
    return mail;
}

WeekAndMonth History::CompareWeekAndMonth(Date as_of) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    WeekAndMonth compared;
    compared.this_week = {PeriodOf(PeriodKind::Week, as_of).first, as_of};
    compared.last_week = PeriodBefore(PeriodKind::Week, as_of);
    compared.this_month = {MonthStart(as_of), as_of};
    compared.last_month = PeriodBefore(PeriodKind::Month, as_of);
    Days span{std::min(compared.last_week.first, compared.last_month.first), as_of};
    std::map<std::int64_t, NetworkChange> changes;
    NetworkOrder order;
    for (const WindowRun& run : RunsIn(database, span)) {
        for (const NetworkLine& line : run.totals) {
            NetworkChange& change = changes[line.network_id];
            if (compared.this_week.Contains(run.day)) change.week.current += line.messages;
            if (compared.last_week.Contains(run.day)) change.week.previous += line.messages;
            if (compared.this_month.Contains(run.day)) change.month.current += line.messages;
            if (compared.last_month.Contains(run.day)) change.month.previous += line.messages;
            order.Saw(line.network_id, run.stamp, line.position);
        }
    }
    auto names = NetworkNames(database);
    for (std::int64_t id : order.Sorted()) {
        NetworkChange change = changes[id];
        change.network = names[id];
        compared.networks.push_back(std::move(change));
    }
    return compared;
}

std::vector<SilentFeed> History::SilentFeeds(Date as_of) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    struct Seen {
        Date day;
        std::int64_t messages;
    };
    std::map<std::int64_t, std::vector<Seen>> runs_of;
    NetworkOrder order;
    for (const WindowRun& run : RunsIn(database, LastDays(as_of, 30))) {
        for (const NetworkLine& line : run.totals) {
            runs_of[line.network_id].push_back({run.day, line.messages});
            order.Saw(line.network_id, run.stamp, line.position);
        }
    }
    auto names = NetworkNames(database);
    std::vector<SilentFeed> silent;
    for (std::int64_t id : order.Sorted()) {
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

UnlistedMail History::Unlisted(Date as_of) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    UnlistedMail mail;
    mail.days = LastDays(as_of, 30);
    std::string from = From(mail.days), to = To(mail.days);
    const char* in_window = " JOIN runs r USING (run_id) WHERE r.stamp >= ?1 AND r.stamp < ?2 ";

    Statement names(database, std::string("SELECT u.name, sum(u.messages), count(*) "
                                          "FROM run_unknown_names u") +
                                  in_window + "GROUP BY u.name ORDER BY 2 DESC, 1");
    names.Bind(1, from).Bind(2, to);
    while (names.Step()) {
        mail.unknown_names.push_back({names.Text(0), names.Int(1), static_cast<int>(names.Int(2))});
    }

    Statement tallies(database, std::string("SELECT t.file, sum(t.messages), count(*) "
                                            "FROM run_unshown_tallies t") +
                                    in_window + "GROUP BY t.file ORDER BY 2 DESC, 1");
    tallies.Bind(1, from).Bind(2, to);
    while (tallies.Step()) {
        mail.unshown_tallies.push_back(
            {tallies.Text(0), {}, tallies.Int(1), static_cast<int>(tallies.Int(2))});
    }
    Statement fields(database, std::string("SELECT DISTINCT f.file, f.field "
                                           "FROM run_unshown_fields f") +
                                   in_window + "ORDER BY 1, 2");
    fields.Bind(1, from).Bind(2, to);
    while (fields.Step()) {
        for (UnshownTallyMail& tally : mail.unshown_tallies) {
            if (tally.file == fields.Text(0)) tally.fields.push_back(fields.Text(1));
        }
    }

    Statement shared(
        database, std::string("SELECT s.name, s.network, sum(s.messages) FROM run_shared_names s") +
                      in_window + "GROUP BY s.name, s.network ORDER BY 1, 2");
    shared.Bind(1, from).Bind(2, to);
    std::map<std::string, SharedNameMail> by_name;
    while (shared.Step()) {
        SharedNameMail& name = by_name[shared.Text(0)];
        name.name = shared.Text(0);
        name.networks.push_back({shared.Text(1), shared.Int(2)});
        name.messages += shared.Int(2);
    }
    Statement shared_runs(database, std::string("SELECT s.name, count(DISTINCT s.run_id) "
                                                "FROM run_shared_names s") +
                                        in_window + "GROUP BY s.name");
    shared_runs.Bind(1, from).Bind(2, to);
    while (shared_runs.Step())
        by_name[shared_runs.Text(0)].runs = static_cast<int>(shared_runs.Int(1));
    for (auto& entry : by_name) mail.shared_names.push_back(std::move(entry.second));
    std::stable_sort(mail.shared_names.begin(), mail.shared_names.end(),
                     [](const auto& a, const auto& b) { return a.messages > b.messages; });
    return mail;
}

BusiestConferences History::Busiest(Date as_of, int count) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    BusiestConferences busiest;
    busiest.days = LastDays(as_of, 30);
    ConferenceSums sums = SumConferences(database, busiest.days);
    busiest.partial = sums.partial;
    auto conferences = ConferenceNames(database);
    auto networks = NetworkNames(database);
    for (std::size_t id = 0; id < sums.messages.size(); ++id) {
        std::int64_t messages = sums.messages[id];
        if (messages <= 0) continue;
        const ConferenceName& c = conferences[static_cast<std::int64_t>(id)];
        busiest.conferences.push_back({c.number, c.name, networks[c.network_id], messages});
    }
    auto more = [](const ConferenceTotal& a, const ConferenceTotal& b) {
        if (a.messages != b.messages) return a.messages > b.messages;
        if (a.number != b.number) return a.number < b.number;
        return std::tie(a.network, a.name) < std::tie(b.network, b.name);
    };
    auto keep = std::min(busiest.conferences.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::partial_sort(busiest.conferences.begin(),
                      busiest.conferences.begin() + static_cast<std::ptrdiff_t>(keep),
                      busiest.conferences.end(), more);
    busiest.conferences.resize(keep);
    return busiest;
}

DormantConferences History::Dormant(Date as_of) const {
    Database& database = *database_;
    database.SetAction(kRead);
    ReadTransaction transaction(database);
    DormantConferences dormant;
    dormant.days = LastDays(as_of, 90);
    Statement oldest(database, "SELECT min(stamp) FROM runs");
    std::optional<Date> first_run = oldest.Step() ? StampDate(oldest.Text(0)) : std::nullopt;
    dormant.covered = first_run && *first_run < dormant.days.first;
    if (!dormant.covered) return dormant;

    // Each number under the name it had last as of as_of; first and latest day of mail
    // over its names (text dates compare as dates). A conference's latest mail is its
    // last_mail or a later day of the latest month's row or of the runs not summed yet.
    struct Number {
        std::string first, last;
        std::int64_t id = 0;
        std::string name;
        std::int64_t network_id = 0;
    };
    std::string as_of_text = DateText(as_of), before = DateText(dormant.days.first);
    std::vector<std::optional<Date>> latest_recent = LatestMailOfRecentMonths(database);
    std::map<std::int64_t, Number> numbers;
    Statement select(database,
                     "SELECT conference_id, number, name, network_id, first_mail, "
                     "coalesce(last_mail, '') FROM conferences WHERE first_mail <= ?1 "
                     "ORDER BY conference_id");
    select.Bind(1, as_of_text);
    while (select.Step()) {
        Number& n = numbers[select.Int(1)];
        std::int64_t id = select.Int(0);
        std::string first = select.Text(4), last = select.Text(5);
        auto at = static_cast<std::size_t>(id);
        if (id >= 0 && at < latest_recent.size() && latest_recent[at]) {
            last = std::max(last, DateText(*latest_recent[at]));
        }
        if (n.first.empty() || first < n.first) n.first = first;
        if (last > n.last) {
            n.last = last;
            n.id = id;
            n.name = select.Text(2);
            n.network_id = select.Int(3);
        }
    }
    // A number whose latest mail lies after as_of may or may not have had mail in the
    // window: the window's runs say.
    std::set<std::int64_t> unsure;
    auto networks = NetworkNames(database);
    for (const auto& [number, n] : numbers) {
        if (n.first >= before) continue;  // no mail before the window: not dormant yet
        if (n.last > as_of_text) {
            unsure.insert(number);
        } else if (n.last < before) {
            dormant.conferences.push_back(
                {number, n.name, networks[n.network_id], ParseDate(n.last)});
        }
    }
    // The window's months one at a time, those it holds whole first (one read of their
    // month rows each): a number with mail in any of them is not dormant, and once every
    // number is settled the rest need not be read.
    std::vector<Days> parts;
    for (Date first = MonthStart(dormant.days.first); first <= dormant.days.last;
         first = PeriodOf(PeriodKind::Month, first).last + days{1}) {
        Days month = PeriodOf(PeriodKind::Month, first);
        parts.push_back(
            {std::max(month.first, dormant.days.first), std::min(month.last, dormant.days.last)});
    }
    std::stable_partition(parts.begin(), parts.end(), [](const Days& part) {
        return part.first == MonthStart(part.first) &&
               part.last == PeriodOf(PeriodKind::Month, part.first).last;
    });
    bool settled = true;
    std::optional<ConferenceNames> conferences;
    if (!unsure.empty()) conferences.emplace(database);
    for (const Days& part : parts) {
        if (unsure.empty()) break;
        ConferenceSums sums = SumConferences(database, part);
        settled = settled && !sums.partial;
        for (std::size_t id = 0; id < sums.messages.size(); ++id) {
            if (sums.messages[id] > 0)
                unsure.erase((*conferences)[static_cast<std::int64_t>(id)].number);
        }
    }
    if (settled) {
        for (std::int64_t number : unsure) {
            const Number& n = numbers[number];
            dormant.conferences.push_back({number, n.name, networks[n.network_id], std::nullopt});
        }
    }
    std::sort(dormant.conferences.begin(), dormant.conferences.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    return dormant;
}

}  // namespace marfin::history
