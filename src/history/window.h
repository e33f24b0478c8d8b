// What the queries share: the order networks are shown in, the names behind the ids, and
// the conferences' messages over a span of days.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/calendar.h"
#include "history/database.h"
#include "history/trends.h"

namespace marfin::history {

// The bounds of a span of days as the statements bind them: ?1 and ?2, so that the runs
// dated in it are "stamp >= ?1 AND stamp < ?2", one range of the stamp index.
void BindSpan(Statement& statement, const Days& days, int first = 1);

// The day of a run's stamp as a statement gives it ("2026-12-23"), as its place in days;
// nothing for a stamp written by hand in another shape.
std::optional<std::size_t> DayIndex(std::string_view day, const Days& days);

// The networks with a line in a run dated in days, in the network table's order (the
// order the history first met them): each keeps its place whatever the window's figures.
std::vector<std::int64_t> NetworksIn(Database& database, const Days& days);

// The day of the history's first run; nothing while it holds none.
std::optional<Date> FirstRunDate(Database& database);

// Network names by id: the whole networks table (a name per network ever met).
std::unordered_map<std::int64_t, std::string> NetworkNames(Database& database);

// The messages of each conference over days, by conference id, from the rows of its runs
// and, for a folded month that lies wholly in days, from the month's rows. partial: a
// folded month reaches into days without lying wholly in them, and its figures are left
// out. A sum past 64 bits is the history's cause.
struct ConferenceSum {
    std::int64_t id = 0;
    std::int64_t messages = 0;
};
struct ConferenceSums {
    std::vector<ConferenceSum> messages;  // by ascending id, each id once
    bool partial = false;
};
ConferenceSums SumConferences(Database& database, const Days& days);
// Gives the connection the aggregate SumConferences adds up with; once per connection.
void AddConferenceSums(Database& database);

// The folded months that days reach into, split into those it holds whole and the others.
struct FoldedMonths {
    std::vector<std::string> whole;
    bool partial = false;
};
FoldedMonths FoldedMonthsOf(Database& database, const Days& days);

// The conferences as the conferences table names them: those of sums, in their order
// (nothing for an id the table does not hold); and one conference alone.
struct ConferenceName {
    std::int64_t number = 0;
    std::string name;
    std::int64_t network_id = 0;
    std::string network;
};
std::vector<std::optional<ConferenceName>> ConferenceNames(Database& database,
                                                           const std::vector<ConferenceSum>& sums);
std::optional<ConferenceName> ConferenceNameOf(Database& database, std::int64_t id);

// The conference numbers whose first mail lies in days, after the history's first day.
std::vector<NewConference> NewConferencesIn(Database& database, const Days& days);

// Each network's messages in spans.current and spans.previous (see History::Compare),
// with the networks' ids in the same order where ids is given.
Comparison CompareSpans(Database& database, const LikeForLike& spans,
                        std::vector<std::int64_t>* ids = nullptr);

}  // namespace marfin::history
