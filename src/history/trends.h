// What the web page shows of the history: windows of days that end on an "as of" date,
// each read from the runs dated in it (a run's date is its reports' date line, so a run
// recorded late counts on its own date, and nothing dated after the as-of date counts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/calendar.h"
#include "history/run_record.h"

namespace marfin::history {

// A figure now and in the span before, and how it changed.
struct Change {
    std::int64_t current = 0;
    std::int64_t previous = 0;
    std::int64_t Difference() const { return current - previous; }
    // The change in percent of the previous figure; nothing when that was 0.
    std::optional<double> Percent() const;
};

// Messages per day of the last 30 days (as_of and the 29 before it), per network: the
// networks of the newest run in the window first, in its totals box's order, then any
// other network of the window. A day without a run has 0 messages and 0 runs.
struct NetworkDays {
    std::string network;
    std::vector<std::int64_t> messages;  // one per day of the window, oldest first
};
struct DailyMail {
    Days days;
    std::vector<int> runs;  // runs dated each day
    std::vector<NetworkDays> networks;
};

// This week (from its Monday to the as-of date) against the whole week before, and this
// calendar month (from its 1st to the as-of date) against the whole month before.
struct NetworkChange {
    std::string network;
    Change week;
    Change month;
};
struct WeekAndMonth {
    Days this_week, last_week, this_month, last_month;
    std::vector<NetworkChange> networks;  // in the order of DailyMail
};

// A network whose feed seems to have stopped: it had mail in the last 30 days, and its
// latest runs (at least 3 of them, their dates at least 2 days apart) had none.
struct SilentFeed {
    std::string network;
    Date last_mail;  // the date of its latest run with mail
    int quiet_runs;  // its runs since, none with mail
    Days quiet;      // the dates of the first and the last of those runs
};

// The mail no box showed in the last 30 days, summed per name, tally file and shared name;
// runs: how many of the window's runs had it. Largest first.
struct UnknownNameMail {
    std::string name;
    std::int64_t messages = 0;
    int runs = 0;
};
struct UnshownTallyMail {
    std::string file;
    std::vector<std::string> fields;  // every network field text tallied there in the window
    std::int64_t messages = 0;
    int runs = 0;
};
struct NetworkMessages {
    std::string network;
    std::int64_t messages = 0;
};
struct SharedNameMail {
    std::string name;
    std::vector<NetworkMessages> networks;  // by network name
    std::int64_t messages = 0;              // over all its networks
    int runs = 0;
};
struct UnlistedMail {
    Days days;
    std::vector<UnknownNameMail> unknown_names;
    std::vector<UnshownTallyMail> unshown_tallies;
    std::vector<SharedNameMail> shared_names;
};

// A conference's messages over a window. Conference figures of runs past the retention
// period are kept per month only: partial says the window reaches into a month it does
// not hold whole, whose figures are then left out.
struct ConferenceTotal {
    std::int64_t number = 0;
    std::string name;
    std::string network;
    std::int64_t messages = 0;
};
struct BusiestConferences {
    Days days;
    std::vector<ConferenceTotal> conferences;  // most messages first, then by number
    bool partial = false;
};

// Conference numbers with mail in the history but none in the 90 days up to the as-of
// date, under their latest name and network; only once the history reaches back 90 days
// before the as-of date (covered), else the list is empty.
struct DormantConference {
    std::int64_t number = 0;
    std::string name;
    std::string network;
    // The date of its latest mail; nothing when that lies after the as-of date and its
    // latest mail before the window is not looked for.
    std::optional<Date> last_mail;
};
struct DormantConferences {
    Days days;
    bool covered = false;
    std::vector<DormantConference> conferences;  // by number
};

}  // namespace marfin::history
