// What every query reads: the runs dated in a span of days, the names behind the ids,
// the order networks are shown in, and the conferences' messages summed over the span.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/calendar.h"
#include "history/database.h"

namespace marfin::history {

// A line of a run's totals box.
struct NetworkLine {
    std::int64_t network_id = 0;
    std::int64_t position = 0;
    std::int64_t messages = 0;
};

struct WindowRun {
    std::int64_t id = 0;
    std::string stamp;
    Date day;
    std::vector<NetworkLine> totals;  // its totals box
    int Index(const Days& days) const { return static_cast<int>((day - days.first).count()); }
};

// The runs dated in days, by stamp, with their totals boxes (one index scan: the
// window's runs only, and one statement for their totals).
std::vector<WindowRun> RunsIn(Database& database, const Days& days);

// Network names by id: the whole networks table (a name per network ever met).
std::unordered_map<std::int64_t, std::string> NetworkNames(Database& database);

// The order networks are shown in: those of the latest run that shows any of them first,
// in its totals box's order, then the others by their own latest run, newest first.
class NetworkOrder {
public:
    // Runs must be given oldest first.
    void Saw(std::int64_t network_id, const std::string& stamp, std::int64_t position);
    std::vector<std::int64_t> Sorted() const;

private:
    struct Latest {
        std::string stamp;
        std::int64_t position;
    };
    std::unordered_map<std::int64_t, Latest> latest_;
};

// A conference as the conferences table names it.
struct ConferenceName {
    std::int64_t number = 0;
    std::string name;
    std::int64_t network_id = 0;
};

// Every conference by id (ids are small and dense), read from the copy of their keys
// where it is there, else from the table.
class ConferenceNames {
public:
    explicit ConferenceNames(Database& database);
    // The conference; one of number 0 without a name for an id the table does not hold.
    const ConferenceName& operator[](std::int64_t id) const;
    bool Knows(std::int64_t id) const;

private:
    std::vector<ConferenceName> by_id_;
    std::vector<bool> known_;
};

// The messages of each conference over days, by conference id. A summed month's row holds
// the sums of all its runs: a month wholly in days is read from it, and so is a month that
// days cover for the most part (less the figures of its runs outside days); otherwise, and
// in the month not summed yet, the figures of its runs in days are read. partial: a folded
// month reaches into days without lying wholly in them, and its figures are left out.
struct ConferenceSums {
    std::vector<std::int64_t> messages;  // by conference id (ids are small and dense)
    bool partial = false;
};
ConferenceSums SumConferences(Database& database, const Days& days);

// Each conference's latest day of mail in the latest month's row and the runs of the
// months not summed yet (the month of the newest run), by conference id; none where it
// had no mail there. With conferences.last_mail, the latest of them is its latest mail.
std::vector<std::optional<Date>> LatestMailOfRecentMonths(Database& database);

}  // namespace marfin::history
