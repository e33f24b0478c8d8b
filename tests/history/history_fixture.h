// Runs of a small BBS for the history's tests: three networks with a handful of
// conferences, and mail of each kind that no box shows; a seed varies every count and the
// import log's hash, so that each seed is a different import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/section.h"
#include "history/calendar.h"
#include "history/database.h"
#include "history/run_record.h"

namespace marfin::test {

history::RunRecord SampleRun(const std::string& stamp, std::uint32_t seed);

// A run as its totals box and boxes show it: per network, its conferences (number, name,
// messages); the totals are their sums, every network given is in the box, and each run
// reads an import log of its own.
struct Mail {
    std::string network;
    std::int64_t number;
    std::string name;
    std::int64_t messages;
};
history::RunRecord RunOfMail(const std::string& stamp, const std::vector<Mail>& mail,
                             const std::vector<std::string>& networks = {"Local", "ByteNet",
                                                                         "PineNet"});

// The messages of the run's conferences, all networks together.
std::int64_t ConferenceMessages(const history::RunRecord& run);

// What a history file holds, summed table by table, read with a connection of its own;
// integrity is PRAGMA integrity_check's answer ("ok"), and says a row whose key is missing.
struct HistorySums {
    std::int64_t runs = 0, repeats = 0;
    std::int64_t network_messages = 0;             // run_networks
    std::int64_t conference_messages = 0;          // run_conferences and the folded months' rows
    std::int64_t unshown_conference_messages = 0;  // run_unshown_conferences
    std::int64_t unlisted_messages = 0;            // unknown names, unshown tallies, shared names
    std::int64_t unshown_fields = 0;
    std::string integrity;
    bool operator==(const HistorySums&) const = default;
};
HistorySums SumsOf(const std::string& path);

// The same sums for the runs given (as a history of exactly those runs would hold).
HistorySums SumsOf(const std::vector<history::RunRecord>& runs);

// By hand, as a sysop with the sqlite3 shell: the first column of a query's first row (-1
// when it has no row); statements run on a file, created when there is none; a query's
// rows, each its first `columns` columns joined by '|'.
std::int64_t Value(history::Database& database, const std::string& sql);
void Sql(const std::string& path, const char* sql);
std::vector<std::string> Rows(const std::string& path, const std::string& sql, int columns = 1);

// PRAGMA integrity_check's answer ("ok"), read as the sqlite3 shell reads a file: with a
// connection that may write, so that a journal a killed writer left is rolled back first.
std::string IntegrityOf(const std::string& path);

// History::Open of path with the nth file operation of the history failing with EIO (the
// caller has the tests' fault layer in place): whether it opened, whether the fault was
// reached, and the section of the failure.
struct FaultedOpen {
    bool opened = true;
    bool fired = false;
    Section section = Section::History;
};
FaultedOpen OpenWithFaultAt(const std::string& path, long nth);

// A date written yyyy-mm-dd.
history::Date D(const char* text);

}  // namespace marfin::test
