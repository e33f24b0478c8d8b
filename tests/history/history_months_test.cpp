// What a recording keeps beside a run's rows: each conference's days of first and latest
// mail, moved by the runs that have mail, in any order; a folded month's rows, summed when
// the month passes the retention period and added to by a run recorded late; and figures a
// sysop writes by hand, which add up as they are or are the history's cause, never a
// wrapped total.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"

namespace marfin {
namespace {

using history::History;
using history::RunRecord;

using test::Mail;

// Runs of one network's mail.
RunRecord RunOn(const std::string& stamp, const std::vector<Mail>& mail) {
    return test::RunOfMail(stamp, mail, {"ByteNet"});
}

const char kMailDays[] =
    "SELECT name || '|' || coalesce(first_mail, 'NULL') || '|' || coalesce(last_mail, 'NULL') "
    "FROM conferences ORDER BY conference_id";

TEST(HistoryMonths, TheDaysOfFirstAndLatestMailFollowTheRunsWithMail) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(
        RunOn("2026-01-05 03:00", {{"ByteNet", 5, "Amiga", 3}, {"ByteNet", 15, "Stars", 0}}));
    EXPECT_EQ(test::Rows("h.db", kMailDays),
              (std::vector<std::string>{"Amiga|2026-01-05|2026-01-05", "Stars|NULL|NULL"}))
        << "a record of 0 messages is a row of the run, but no mail";
    history.Record(
        RunOn("2026-01-20 03:00", {{"ByteNet", 5, "Amiga", -2}, {"ByteNet", 15, "Stars", 1}}));
    EXPECT_EQ(
        test::Rows("h.db", kMailDays),
        (std::vector<std::string>{"Amiga|2026-01-05|2026-01-05", "Stars|2026-01-20|2026-01-20"}))
        << "nor is a negative count";
    // Recorded late: before Stars' first mail, and before Amiga's latest.
    history.Record(
        RunOn("2026-01-10 03:00", {{"ByteNet", 5, "Amiga", 1}, {"ByteNet", 15, "Stars", 4}}));
    EXPECT_EQ(
        test::Rows("h.db", kMailDays),
        (std::vector<std::string>{"Amiga|2026-01-05|2026-01-10", "Stars|2026-01-10|2026-01-20"}));
    EXPECT_EQ(
        test::Rows("h.db",
                   "SELECT r.stamp || '|' || c.name || '|' || m.messages FROM run_conferences m "
                   "JOIN runs r USING (run_id) JOIN conferences c USING (conference_id) "
                   "ORDER BY r.stamp, c.name"),
        (std::vector<std::string>{"2026-01-05 03:00|Amiga|3", "2026-01-05 03:00|Stars|0",
                                  "2026-01-10 03:00|Amiga|1", "2026-01-10 03:00|Stars|4",
                                  "2026-01-20 03:00|Amiga|-2", "2026-01-20 03:00|Stars|1"}));
}

TEST(HistoryMonths, AFoldedMonthIsItsRunsSummedAndARunRecordedLateIsAddedToIt) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db", {std::chrono::milliseconds(5000), 30});
    history.Record(
        RunOn("2026-01-05 03:00", {{"ByteNet", 5, "Amiga", 3}, {"ByteNet", 15, "Stars", 2}}));
    history.Record(RunOn("2026-01-20 03:00", {{"ByteNet", 5, "Amiga", 4}}));
    history.Record(RunOn("2026-02-02 03:00", {{"ByteNet", 15, "Stars", 1}}));
    const char months[] =
        "SELECT month || '|' || c.name || '|' || m.messages FROM month_conferences m "
        "JOIN conferences c USING (conference_id) ORDER BY month, c.name";
    EXPECT_EQ(test::Rows("h.db", months), std::vector<std::string>{})
        << "January ended less than 30 days before the newest run";
    // March 3rd, less 30 days, is in February: January is folded.
    history.Record(RunOn("2026-03-03 03:00", {{"ByteNet", 5, "Amiga", 1}}));
    EXPECT_EQ(test::Rows("h.db", months),
              (std::vector<std::string>{"2026-01|Amiga|7", "2026-01|Stars|2"}));
    EXPECT_EQ(test::Rows("h.db",
                         "SELECT count(*) FROM run_conferences WHERE run_id IN "
                         "(SELECT run_id FROM runs WHERE stamp < '2026-02')"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(test::Rows("h.db", "SELECT value FROM store WHERE key = 'folded_before'"),
              std::vector<std::string>{"2026-02"});
    // Late into January: added to its rows, none of its own; a conference new to the history
    // gets its row, and its days of mail.
    history.Record(
        RunOn("2026-01-25 03:00", {{"ByteNet", 5, "Amiga", 10}, {"ByteNet", 7, "BBS", 1}}));
    EXPECT_EQ(test::Rows("h.db", months),
              (std::vector<std::string>{"2026-01|Amiga|17", "2026-01|BBS|1", "2026-01|Stars|2"}));
    EXPECT_EQ(
        test::Rows("h.db", kMailDays),
        (std::vector<std::string>{"Amiga|2026-01-05|2026-03-03", "Stars|2026-01-05|2026-02-02",
                                  "BBS|2026-01-25|2026-01-25"}));
    history::PeriodReport january =
        history.Period(history::PeriodKind::Month, *history::ParseDate("2026-01-31"));
    ASSERT_EQ(january.networks.size(), 1u);
    ASSERT_EQ(january.networks[0].conferences.size(), 3u);
    EXPECT_EQ(january.networks[0].conferences[0].name, "Amiga");
    EXPECT_EQ(january.networks[0].conferences[0].messages, 17);
}

// Rows a sysop changes by hand: ids that are no small numbers, and figures whose sums leave
// 64 bits. Each query adds up what it reads in 64 bits and stops at an overflow with the
// history's cause; nothing it shows is a wrapped total.
TEST(HistoryMonths, FiguresWrittenByHandAddUpOrAreACause) {
    auto day = [](const char* text) { return *history::ParseDate(text); };
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() - 1;
    struct Case {
        const char* name;
        std::string change;
        std::function<void(History&)> use;
        const char* cause;  // nothing: no failure
    };
    const Case cases[] = {
        {"a conference id of a trillion",
         "PRAGMA foreign_keys = OFF; UPDATE conferences SET conference_id = 1000000000000 "
         "WHERE conference_id = 1; UPDATE run_conferences SET conference_id = 1000000000000 "
         "WHERE conference_id = 1;",
         [&day](History& h) {
             auto busiest = h.Busiest(day("2026-02-10"));
             ASSERT_EQ(busiest.conferences.size(), 1u);
             EXPECT_EQ(busiest.conferences[0].messages, 4);  // the runs of the 12th and 19th
             std::string csv;
             h.WriteCsv([&csv](std::string_view piece) { csv += piece; });
             EXPECT_NE(csv.find("\"2026-01-05\",\"ByteNet\",5,\"A\",2"), std::string::npos) << csv;
         },
         nullptr},
        {"a conference's runs past 64 bits",
         "UPDATE run_conferences SET messages = " + std::to_string(big),
         [&day](History& h) { h.Busiest(day("2026-02-10")); },
         "the messages of a conference add up past 64 bits"},
        {"a conference's day past 64 bits in the CSV",
         "INSERT INTO runs (stamp, system_name, log_size, log_hash) VALUES "
         "('2026-01-05 09:00', 'x', 1, x'00'); INSERT INTO run_conferences "
         "SELECT max(run_id), 1, " +
             std::to_string(big) +
             " FROM runs; UPDATE run_conferences "
             "SET messages = " +
             std::to_string(big) + " WHERE run_id = 1",
         [](History& h) { h.WriteCsv([](std::string_view) {}); },
         "the messages of a conference on 2026-01-05 add up past 64 bits"},
        {"a network's runs past what the figures shown may add up to",
         "UPDATE run_networks SET messages = " + std::to_string(big),
         [&day](History& h) { h.CompareWeekAndMonth(day("2026-01-19")); },
         "the messages of the days shown add up past 1152921504606846976 (2^60), far more than "
         "any board's mail: a figure written by hand?"},
        {"a network's month past 64 bits",
         "UPDATE run_networks SET messages = " + std::to_string(big),
         [&day](History& h) { h.Months(day("2026-01-31")); },
         "the messages of a network's month add up past 64 bits"},
        {"a network's month of negative counts past 64 bits",
         "UPDATE run_networks SET messages = " + std::to_string(-big),
         [&day](History& h) { h.Months(day("2026-01-31")); },
         "the messages of a network's month add up past 64 bits"},
        {"a network's period past 64 bits",
         "UPDATE run_networks SET messages = " + std::to_string(big),
         [&day](History& h) { h.Period(history::PeriodKind::Month, day("2026-01-31")); },
         "integer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDirectory dir;
        {
            History history = History::Open("h.db");
            for (const char* stamp : {"2026-01-05 03:00", "2026-01-12 03:00", "2026-01-19 03:00"})
                history.Record(RunOn(stamp, {{"ByteNet", 5, "A", 2}}));
        }
        test::Sql("h.db", c.change.c_str());
        History history = History::OpenToRead("h.db");
        try {
            c.use(history);
            EXPECT_EQ(c.cause, nullptr) << "no failure";
        } catch (const Error& e) {
            ASSERT_NE(c.cause, nullptr) << e.what();
            EXPECT_EQ(e.InSection(), Section::History);
            EXPECT_EQ(std::string(e.what()), "cannot read history 'h.db': " + std::string(c.cause));
        }
    }
}

}  // namespace
}  // namespace marfin
