// The document built with nlohmann's JSON, its members in the order written (ordered_json),
// networks in the network table's order; a byte of a name that is no UTF-8 (one a sysop
// wrote into the history by hand) becomes U+FFFD.
#include "view/history_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "view/unlisted_section.h"

namespace marfin::view {

namespace {

using Json = nlohmann::ordered_json;
using history::DateText;

// The span goes in as one object, which Unlisted, Busiest and Dormant also take as the start of
// their own sections. They add their members to it afterwards, so first, last and days stand at
// the head of each.
Json Span(const history::Days& days) {
    return {{"first", DateText(days.first)}, {"last", DateText(days.last)}, {"days", days.Count()}};
}

// A missing date becomes an explicit null, so the key is there either way. Both arms of the choice
// are wrapped in Json because they need one common type.
Json OptionalDate(const std::optional<history::Date>& date) {
    return date ? Json(DateText(*date)) : Json(nullptr);
}

// Callers may add to the returned object: Unlisted appends "differs" or "messages",
// WriteHistoryJson "first_mail". Those members land after the network.
Json Conference(const history::ConferenceRef& c) {
    return {{"number", c.number}, {"name", c.name}, {"network", c.network}};
}

// The previous figure, the difference and the percent are null where the history began
// inside the span before.
Json ChangeOf(const history::Change& change) {
    // The double braces make an object with one member; single braces would make an array of two
    // values.
    Json figures = {{"current", change.current}};
    // Null keeps an incomplete span apart from one that truly had no mail, which is written as 0.
    if (change.previous_partial) {
        figures["previous"] = nullptr;
        figures["difference"] = nullptr;
    } else {
        figures["previous"] = change.previous;
        figures["difference"] = change.Difference();
    }
    std::optional<double> percent = change.Percent();
    // Rounds to one decimal by way of tenths: 12.34 becomes 123.4, then 123, then 12.3. The null
    // depends on Percent() alone, not on previous_partial.
    figures["percent"] = percent ? Json(std::round(*percent * 10) / 10) : Json(nullptr);
    figures["first_mail"] = change.first_mail;
    return figures;
}

Json ComparisonOf(const history::Comparison& compared) {
    Json networks = Json::array();
    for (const history::NetworkChange& n : compared.networks) {
        Json line = {{"network", n.network}};
        // Merges the change's figures into the line itself, after the network, so a script finds
        // them beside the name and not one level down.
        line.update(ChangeOf(n.change));
        networks.push_back(line);
    }
    return {{"current", Span(compared.current)},
            {"previous", Span(compared.previous)},
            {"so_far", compared.so_far},
            {"history_begins", OptionalDate(compared.history_begins)},
            {"networks", networks},
            {"all", ChangeOf(compared.all)}};
}

// One index serves daily.runs and the messages of every network, so each network must hold a
// figure for every day that runs has. Each network gets a key on each day, a zero included. The
// day's total is added up here, whereas Months takes the sum it is given.
Json Days(const history::DailyMail& daily) {
    Json days = Json::array();
    for (std::size_t day = 0; day < daily.runs.size(); ++day) {
        // Index 0 is the window's first day: with a first day of Dec 21, index 2 is Dec 23.
        history::Date date = daily.days.first + std::chrono::days{day};
        Json messages = Json::object();
        std::int64_t all = 0;
        for (const history::NetworkDays& n : daily.networks) {
            messages[n.network] = n.messages[day];
            all += n.messages[day];
        }
        days.push_back({{"date", DateText(date)},
                        {"before_history", daily.BeforeHistory(date)},
                        {"runs", daily.runs[day]},
                        {"messages", messages},
                        {"all", all}});
    }
    return days;
}

Json Months(const history::MonthlyMail& mail) {
    Json months = Json::array();
    for (const history::MonthMail& month : mail.months) {
        Json messages = Json::object();
        for (std::size_t n = 0; n < mail.networks.size(); ++n)
            messages[mail.networks[n]] = month.messages[n];
        // The whole calendar month, to compare with the days the figures cover. A month whose days
        // end on Dec 23 stops short of Dec 31, so so_far is true.
        history::Days whole = history::PeriodOf(history::PeriodKind::Month, month.days.first);
        // A month counts as before the history when there is no first run or it came after the
        // month's last day. With a first run on Dec 5, November is before the history and December
        // is not.
        months.push_back({{"month", history::MonthText(month.days.first)},
                          {"first", DateText(month.days.first)},
                          {"last", DateText(month.days.last)},
                          {"so_far", month.days.last < whole.last},
                          {"before_history", !mail.first_run || *mail.first_run > month.days.last},
                          {"runs", month.runs},
                          {"messages", messages},
                          {"all", month.all}});
    }
    return months;
}

// These members are merged into the entry of each unknown name, unshown tally and shared name. The
// fixed flag is derived, not stored: a runs_since of 0 gives false, 1 or more gives true.
Json Seen(const history::Sightings& seen) {
    return {{"runs", seen.runs},
            {"first_run", seen.first_run},
            {"last_run", seen.last_run},
            {"runs_since", seen.runs_since},
            {"fixed", seen.runs_since > 0}};
}

// Builds the three lists first and attaches them to the span at the end. Within an entry, Seen's
// members are merged in after the messages and before the nested lists, and that order shows in
// the output.
Json Unlisted(const history::UnlistedMail& mail) {
    Json names = Json::array(), tallies = Json::array(), shared = Json::array();
    for (const history::UnknownNameMail& name : mail.unknown_names) {
        Json like = Json::array();
        for (const history::NearName& near : name.near) {
            Json conference = Conference(near.conference);
            // Any kind other than LetterCase is written as "past_25", so a new kind of near name
            // needs its own text here.
            conference["differs"] =
                near.kind == history::NearName::Kind::LetterCase ? "letter_case" : "past_25";
            like.push_back(conference);
        }
        Json entry = {{"name", name.name}, {"messages", name.messages}};
        entry.update(Seen(name.seen));
        entry["like"] = like;
        names.push_back(entry);
    }
    for (const history::UnshownTallyMail& tally : mail.unshown_tallies) {
        Json conferences = Json::array(), spelled = Json::array();
        for (const history::ConferenceMail& c : tally.conferences) {
            Json conference = Conference(c.conference);
            conference["messages"] = c.messages;
            conferences.push_back(conference);
        }
        for (const auto& [field, network] : tally.spelled_unlike)
            spelled.push_back({{"field", field}, {"network", network}});
        // The meaning is worded by TallyFileMeaning in unlisted_section.h, so a change of that
        // wording also changes the value scripts read here.
        Json entry = {{"file", tally.file},
                      {"meaning", TallyFileMeaning(tally)},
                      {"fields", tally.fields},
                      {"messages", tally.messages}};
        entry.update(Seen(tally.seen));
        entry["conferences"] = conferences;
        entry["spelled_unlike"] = spelled;
        tallies.push_back(entry);
    }
    for (const history::SharedNameMail& name : mail.shared_names) {
        // An object keyed by network name, unlike the conferences beside it, which are an array
        // because one network may appear there more than once.
        Json networks = Json::object(), conferences = Json::array();
        for (const history::NetworkMessages& n : name.networks) networks[n.network] = n.messages;
        for (const history::ConferenceRef& c : name.conferences)
            conferences.push_back(Conference(c));
        Json entry = {{"name", name.name}, {"networks", networks}, {"messages", name.messages}};
        entry.update(Seen(name.seen));
        entry["conferences"] = conferences;
        shared.push_back(entry);
    }
    Json unlisted = Span(mail.days);
    unlisted["unknown_names"] = names;
    unlisted["unshown_tallies"] = tallies;
    unlisted["shared_names"] = shared;
    return unlisted;
}

Json Busiest(const history::BusiestConferences& busiest) {
    Json conferences = Json::array();
    for (const history::ConferenceTotal& c : busiest.conferences) {
        conferences.push_back({{"number", c.number},
                               {"name", c.name},
                               {"network", c.network},
                               {"messages", c.messages},
                               {"new", c.first_mail_in_window}});
    }
    Json section = Span(busiest.days);
    section["partial"] = busiest.partial;
    section["conferences"] = conferences;
    return section;
}

// The list is written whether or not covered is set, so a script has to read covered before it
// takes an empty list to mean that no conference is dormant. A last_mail of null means the date is
// not known; the page then says "before" the window's first day.
Json Dormant(const history::DormantConferences& dormant) {
    Json conferences = Json::array();
    for (const history::DormantConference& c : dormant.conferences) {
        conferences.push_back({{"number", c.number},
                               {"name", c.name},
                               {"network", c.network},
                               {"last_mail", OptionalDate(c.last_mail)}});
    }
    Json section = Span(dormant.days);
    section["covered"] = dormant.covered;
    section["conferences"] = conferences;
    return section;
}

}  // namespace

// Short lists are built here, the larger sections by the helpers above. The whole document stands
// in memory before its first byte is written.
void WriteHistoryJson(const PageHistory& h, TextOutput& out) {
    Json networks = Json::array();
    // Taken from the daily figures, so these names come in the same order as the message keys of
    // each entry in "days".
    for (const history::NetworkDays& n : h.daily.networks) networks.push_back(n.network);
    Json silent = Json::array();
    for (const history::SilentFeed& feed : h.silent_feeds) {
        silent.push_back({{"network", feed.network},
                          {"last_mail", DateText(feed.last_mail)},
                          {"quiet_runs", feed.quiet_runs},
                          {"quiet_first", DateText(feed.quiet.first)},
                          {"quiet_last", DateText(feed.quiet.last)}});
    }
    Json new_conferences = Json::array();
    for (const history::NewConference& c : h.new_conferences) {
        Json conference = Conference(c.conference);
        conference["first_mail"] = DateText(c.first_mail);
        new_conferences.push_back(conference);
    }
    Json busiest_days = Json::array();
    for (const history::BusyDay& day : h.busiest_days) {
        busiest_days.push_back(
            {{"date", DateText(day.day)}, {"runs", day.runs}, {"messages", day.messages}});
    }
    // Members appear in the output in the order they are listed here, since ordered_json keeps
    // insertion order.
    Json document = {
        {"as_of", DateText(h.as_of)},
        {"history",
         {{"runs", h.coverage.runs},
          {"repeats", h.coverage.repeats},
          {"first_run", OptionalDate(h.coverage.first)},
          {"newest_run", OptionalDate(h.coverage.newest)}}},
        {"window", Span(h.daily.days)},
        {"networks", networks},
        {"silent_feeds", silent},
        {"days", Days(h.daily)},
        {"comparisons",
         {{"week", ComparisonOf(h.compared.week)}, {"month", ComparisonOf(h.compared.month)}}},
        {"months", Months(h.months)},
        {"unlisted_mail", Unlisted(h.unlisted)},
        {"busiest_conferences", Busiest(h.busiest)},
        {"new_conferences", new_conferences},
        {"busiest_days", busiest_days},
        {"dormant", Dormant(h.dormant)},
    };
    // Indents by two spaces and leaves UTF-8 text unescaped. With the default error handler dump
    // throws on a byte that is not UTF-8, and one bad name would cost the whole document. dump
    // ends without a line break, so one is added.
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace marfin::view
