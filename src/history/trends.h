// What the web page shows of the history: windows of days that end on an "as of" date,
// each read from the runs dated in it (a run's date is its reports' date line, so a run
// recorded late counts on its own date, and nothing dated after the as-of date counts).
// Networks come in the network table's order, the order the history first met them, so
// that each keeps its place and colour whatever the window's figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/calendar.h"
#include "history/run_record.h"

namespace marfin::history {

// The last count days up to as_of: the page's window.
constexpr int kWindowDays = 30;
constexpr int kDormantDays = 90;
Days WindowOf(Date as_of, int count);

// A figure in a span and in the span it is set beside, and how it changed.
struct Change {
    std::int64_t current = 0;
    std::int64_t previous = 0;
    // The history began after the first day of the span before: its figure is not that
    // span's mail, and no change is told.
    bool previous_partial = false;
    // The history holds no mail of it before the current span (a network met first in it,
    // not one back after a quiet span).
    bool first_mail = false;
    std::int64_t Difference() const { return current - previous; }
    // The change in percent of the previous figure; nothing when that was 0 or partial.
    std::optional<double> Percent() const;
};

// Messages per day of the window (as_of and the days before it), per network in the
// network table's order, every network with a line in a run of the window. A day without
// a run has 0 messages and 0 runs; a day before the history's first run is no such day.
struct NetworkDays {
    std::string network;
    std::vector<std::int64_t> messages;  // one per day of the window, oldest first
};
struct DailyMail {
    Days days;
    std::vector<int> runs;  // runs dated each day
    std::vector<NetworkDays> networks;
    std::optional<Date> first_run;  // the day of the history's first run
    bool BeforeHistory(Date day) const { return !first_run || day < *first_run; }
};

// Each network's messages in a span and in the span before it, like for like (see
// PeriodSoFar): the networks of either span's runs, in the network table's order.
struct NetworkChange {
    std::string network;
    Change change;
};
struct Comparison {
    Days current, previous;
    bool so_far = false;
    // The day of the history's first run when it lies after previous.first: the span
    // before is only partly in the history, and its figures are not set beside.
    std::optional<Date> history_begins;
    std::vector<NetworkChange> networks;
    Change all;
};
// The week and the calendar month that hold the as-of date, each so far or complete.
struct WeekAndMonth {
    Comparison week, month;
};

// A network whose feed seems to have stopped: it had mail in the window, and its latest
// runs (at least 3 of them, their dates at least 2 days apart) had none.
struct SilentFeed {
    std::string network;
    Date last_mail;  // the date of its latest run with mail
    int quiet_runs;  // its runs since, none with mail
    Days quiet;      // the dates of the first and the last of those runs
};

// The mail no box showed in the window, summed per name, tally file and shared name,
// largest first, each with the runs of the window that had it: the first and the latest
// (their stamps, "2026-12-23 03:00"), how many, and how many of the window's runs came
// after the latest. A cause that later runs did not have has been mended, or its mail has
// not come since.
struct Sightings {
    int runs = 0;
    std::string first_run, last_run;
    int runs_since = 0;
};
// A conference as the history names it: its number, its name and its network field.
struct ConferenceRef {
    std::int64_t number = 0;
    std::string name;
    std::string network;
};
// A conference whose name an import log name differs from only in letter case, or only
// past the 25 characters a tally record keeps of a name (the log's name is longer, or is
// the name cut there).
struct NearName {
    enum class Kind { LetterCase, CutAt25 };
    Kind kind = Kind::LetterCase;
    ConferenceRef conference;
};
struct UnknownNameMail {
    std::string name;
    std::int64_t messages = 0;
    Sightings seen;
    std::vector<NearName> near;  // by number
};
struct ConferenceMail {
    ConferenceRef conference;
    std::int64_t messages = 0;
};
struct UnshownTallyMail {
    std::string file;                 // ".DAT" for an empty network field
    std::vector<std::string> fields;  // every network field text tallied there in the window
    std::int64_t messages = 0;
    Sightings seen;
    std::vector<ConferenceMail> conferences;  // its tally records in the window, by number
    // A network of the window whose name a field differs from only in letter case
    // ("LOCAL" beside "Local"), per field that has one.
    std::vector<std::pair<std::string, std::string>> spelled_unlike;
};
struct NetworkMessages {
    std::string network;
    std::int64_t messages = 0;
};
struct SharedNameMail {
    std::string name;
    std::vector<NetworkMessages> networks;  // by network name
    std::int64_t messages = 0;              // over all its networks
    Sightings seen;
    std::vector<ConferenceRef> conferences;  // those of the name with mail in the window
};
struct UnlistedMail {
    Days days;
    std::vector<UnknownNameMail> unknown_names;
    std::vector<UnshownTallyMail> unshown_tallies;
    std::vector<SharedNameMail> shared_names;
};

// A conference's messages over a window. Conference figures of runs past the retention
// period are kept per month only: partial says the window reaches into a month it does
// not hold whole, whose figures are then left out. first_mail_in_window: its number had
// its first mail in the window, after the day the history began.
struct ConferenceTotal {
    std::int64_t number = 0;
    std::string name;
    std::string network;
    std::int64_t messages = 0;
    bool first_mail_in_window = false;
};
struct BusiestConferences {
    Days days;
    std::vector<ConferenceTotal> conferences;  // most messages first, then by number
    bool partial = false;
};

// The conference numbers whose first mail came in the window, after the day of the
// history's first run (before that every conference is new to the history), under the
// name and network of that first mail; by number. Mail tallied earlier in a tally file no
// box shows counts as mail: a conference whose network field was mended is not new.
struct NewConference {
    ConferenceRef conference;
    Date first_mail;
};

// The days of the window with the most messages (all networks), most first, then the
// later day first; only days with mail.
struct BusyDay {
    Date day;
    int runs = 0;
    std::int64_t messages = 0;
};

// The messages of the last 12 calendar months up to the as-of date, per network in the
// network table's order (every network with a line in a run of those months), oldest
// month first. The as-of date's month is so far; a month the history began in holds only
// the days from its first run on, and one before that has no runs to show.
struct MonthMail {
    Days days;  // the month's days up to as_of
    int runs = 0;
    std::vector<std::int64_t> messages;  // per network of MonthlyMail
    std::int64_t all = 0;
};
struct MonthlyMail {
    std::vector<std::string> networks;
    std::vector<MonthMail> months;
    std::optional<Date> first_run;  // the day of the history's first run
};

// Conference numbers with mail in the history but none in the dormant window (90 days up
// to the as-of date), under their latest name and network; only once the history reaches
// back before the window (covered), else the list is empty.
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
