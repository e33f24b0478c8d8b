// How a month's sums come to be: written when a run of a later month is recorded, added
// to by a run recorded late, each conference's latest day of mail kept in the latest row
// or moved to last_mail; the copy of the conferences' keys that a sysop's change removes;
// and figures spoiled by hand, refused with the history's cause.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"

namespace marfin {
namespace {

using history::Database;
using history::History;
using history::RunRecord;

using test::Mail;

// Runs of one network's mail.
RunRecord RunOn(const std::string& stamp, const std::vector<Mail>& mail) {
    return test::RunOfMail(stamp, mail, {"ByteNet"});
}

const char kMonths[] = "SELECT month || '|' || conferences FROM month_mail ORDER BY month";
const char kLastMail[] =
    "SELECT name || '|' || coalesce(last_mail, 'NULL') || '|' || first_mail FROM conferences "
    "ORDER BY conference_id";

TEST(HistoryMonths, AMonthIsSummedWhenARunOfALaterMonthIsRecorded) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(
        RunOn("2026-01-05 03:00", {{"ByteNet", 5, "Amiga", 3}, {"ByteNet", 15, "Stars", 2}}));
    history.Record(RunOn("2026-01-20 03:00", {{"ByteNet", 5, "Amiga", 4}}));
    EXPECT_EQ(test::Rows("h.db", kMonths), std::vector<std::string>{});
    EXPECT_EQ(test::Rows("h.db", "SELECT key || '|' || value FROM store ORDER BY key"),
              (std::vector<std::string>{"folded_before|2024-12", "summed_before|2026-01"}));

    // February's first run: January's runs summed, with each conference's latest day there.
    history.Record(RunOn("2026-02-02 03:00", {{"ByteNet", 15, "Stars", 1}}));
    EXPECT_EQ(test::Rows("h.db", kMonths), std::vector<std::string>{"2026-01|[[1,7,20],[2,2,5]]"});
    EXPECT_EQ(test::Rows("h.db", kLastMail),
              (std::vector<std::string>{"Amiga|NULL|2026-01-05", "Stars|NULL|2026-01-05"}));

    // March: February's row is the latest; Amiga, which it lacks, keeps its day in last_mail.
    history.Record(RunOn("2026-03-01 03:00", {{"ByteNet", 5, "Amiga", 1}}));
    EXPECT_EQ(test::Rows("h.db", kMonths),
              (std::vector<std::string>{"2026-01|[[1,7,20],[2,2,5]]", "2026-02|[[2,1,2]]"}));
    EXPECT_EQ(test::Rows("h.db", kLastMail),
              (std::vector<std::string>{"Amiga|2026-01-20|2026-01-05", "Stars|NULL|2026-01-05"}));
    EXPECT_EQ(test::Rows("h.db",
                         "SELECT month || '|' || conference_id || '|' || messages "
                         "FROM month_conferences"),
              (std::vector<std::string>{"2026-01|1|7", "2026-01|2|2", "2026-02|2|1"}));
}

TEST(HistoryMonths, ARunRecordedLateIsAddedToItsMonthsSums) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(RunOn("2026-01-05 03:00", {{"ByteNet", 5, "Amiga", 3}}));
    history.Record(RunOn("2026-02-02 03:00", {{"ByteNet", 15, "Stars", 1}}));
    history.Record(RunOn("2026-03-01 03:00", {{"ByteNet", 15, "Stars", 2}}));
    // Into January, before the latest row (February), with a conference new to the history.
    history.Record(
        RunOn("2026-01-25 03:00", {{"ByteNet", 5, "Amiga", 10}, {"ByteNet", 7, "BBS", 1}}));
    EXPECT_EQ(test::Rows("h.db", kMonths),
              (std::vector<std::string>{"2026-01|[[1,13,25],[3,1,25]]", "2026-02|[[2,1,2]]"}));
    EXPECT_EQ(test::Rows("h.db", kLastMail),
              (std::vector<std::string>{"Amiga|2026-01-25|2026-01-05", "Stars|NULL|2026-02-02",
                                        "BBS|2026-01-25|2026-01-25"}));
    // Into February, the latest row, dated before Stars' first mail.
    history.Record(RunOn("2026-02-01 03:00", {{"ByteNet", 15, "Stars", 4}}));
    EXPECT_EQ(test::Rows("h.db", kMonths),
              (std::vector<std::string>{"2026-01|[[1,13,25],[3,1,25]]", "2026-02|[[2,5,2]]"}));
    EXPECT_EQ(test::Rows("h.db", kLastMail)[1], "Stars|NULL|2026-02-01");
    history::PeriodReport january =
        history.Period(history::PeriodKind::Month, *history::ParseDate("2026-01-31"));
    ASSERT_EQ(january.networks.size(), 1u);
    ASSERT_EQ(january.networks[0].conferences.size(), 2u);
    EXPECT_EQ(january.networks[0].conferences[0].name, "Amiga");
    EXPECT_EQ(january.networks[0].conferences[0].messages, 13);
}

// The first column of a query's first row in h.db.
std::int64_t Count(const char* sql) {
    Database database("h.db", SQLITE_OPEN_READONLY);
    return test::Value(database, sql);
}

// A recording reads the conferences' keys from one copy; any change to the table by hand
// removes it, and the next recording reads the table instead and writes the copy again.
TEST(HistoryMonths, TheCopyOfTheConferencesKeysFollowsTheTable) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    auto amiga = [](const char* stamp, const char* name) {
        return RunOn(stamp, {{"ByteNet", 5, name, 1}, {"ByteNet", 7, "BBS", 1}});
    };
    history.Record(amiga("2026-01-01 03:00", "Amiga"));
    EXPECT_EQ(Count("SELECT count(*) FROM conference_keys"), 1);

    test::Sql("h.db", "UPDATE conferences SET name = 'Amiga Users' WHERE number = 5");
    EXPECT_EQ(Count("SELECT count(*) FROM conference_keys"), 0);
    history.Record(amiga("2026-01-02 03:00", "Amiga Users"));  // the name as changed: known
    history.Record(amiga("2026-01-03 03:00", "Amiga"));        // the old name: a new row
    EXPECT_EQ(Count("SELECT count(*) FROM conferences"), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM conference_keys"), 1);

    test::Sql("h.db",
              "INSERT INTO conferences (number, name, network_id, first_mail) "
              "VALUES (9, 'By Hand', 1, '2026-01-01')");
    EXPECT_EQ(Count("SELECT count(*) FROM conference_keys"), 0);
    history.Record(RunOn("2026-01-04 03:00", {{"ByteNet", 9, "By Hand", 2}}));
    EXPECT_EQ(Count("SELECT count(*) FROM conferences"), 4);

    // A copy that is not whole is read past: the table is read, and the copy written anew.
    test::Sql("h.db", "UPDATE conference_keys SET keys = x'01020304FF'");
    history.Record(amiga("2026-01-05 03:00", "Amiga"));
    EXPECT_EQ(Count("SELECT count(*) FROM conferences"), 4);
    EXPECT_GT(Count("SELECT length(keys) FROM conference_keys"), 5);

    history::BusiestConferences busiest = history.Busiest(*history::ParseDate("2026-01-05"), 10);
    std::vector<std::string> names;
    for (const auto& c : busiest.conferences) {
        names.push_back(c.name + " " + std::to_string(c.messages));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BBS 4", "Amiga 2", "Amiga Users 2", "By Hand 2"}));

    test::Sql("h.db",
              "UPDATE conferences SET first_mail = '2025-12-31'");  // not what the copy holds
    EXPECT_EQ(Count("SELECT count(*) FROM conference_keys"), 1);
    test::Sql("h.db", "DELETE FROM conferences WHERE number = 9");
    EXPECT_EQ(Count("SELECT count(*) FROM conference_keys"), 0);
}

// January's runs (1 to 3) are summed, February's (4) is not: a query or a recording that
// reads a spoiled text fails in the history's section, naming it, and changes nothing.
TEST(HistoryMonths, FiguresSpoiledByHandAreRefused) {
    struct Case {
        const char* name;
        const char* spoil;
        std::function<void(History&)> use;
        const char* cause;
    };
    const char* run_cause =
        "the conference figures of the run of 2026-02-02 03:00 are missing or not "
        "[[conference_id,messages],...] of conferences it holds";
    const char* month_cause =
        "the conference figures of month 2026-01 are missing or not "
        "[[conference_id,messages,day],...] of conferences it holds";
    auto day = [](const char* text) { return *history::ParseDate(text); };
    auto busiest = [&day](History& h) { h.Busiest(day("2026-02-10")); };
    auto january = [&day](History& h) { h.Period(history::PeriodKind::Month, day("2026-01-31")); };
    auto dormant = [&day](History& h) { h.Dormant(day("2026-04-06")); };
    auto csv = [](History& h) { h.WriteCsv([](std::string_view) {}); };
    auto march = [](History& h) { h.Record(RunOn("2026-03-01 03:00", {{"ByteNet", 5, "A", 1}})); };
    const Case cases[] = {
        {"a text cut short", "UPDATE run_mail SET conferences = '[[1,2],' WHERE run_id = 4",
         busiest, run_cause},
        {"an unknown conference", "UPDATE run_mail SET conferences = '[[99,2]]' WHERE run_id = 4",
         busiest, run_cause},
        {"blanks", "UPDATE run_mail SET conferences = '[[1, 2]]' WHERE run_id = 4", csv, run_cause},
        {"no JSON", "UPDATE run_mail SET conferences = 'x' WHERE run_id = 4", dormant, run_cause},
        {"a run's row gone", "DELETE FROM run_mail WHERE run_id = 4", busiest, run_cause},
        {"a pair in a month's row", "UPDATE month_mail SET conferences = '[[1,2]]'", january,
         month_cause},
        {"a month's row gone", "DELETE FROM month_mail", january, month_cause},
        {"a run summed when its month is over",
         "UPDATE run_mail SET conferences = '[[1,2],[1]]' WHERE run_id = 4", march, run_cause},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        {
            History history = History::Open("h.db");
            for (const char* stamp :
                 {"2026-01-05 03:00", "2026-01-12 03:00", "2026-01-19 03:00", "2026-02-02 03:00"}) {
                history.Record(RunOn(stamp, {{"ByteNet", 5, "A", 2}}));
            }
        }
        test::Sql("h.db", c.spoil);
        std::string before = test::ReadBytes("h.db");
        History history = History::Open("h.db");
        try {
            c.use(history);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::History) << c.name;
            std::string what = e.what();
            EXPECT_NE(what.find("history 'h.db': " + std::string(c.cause)), std::string::npos)
                << c.name << ": " << what;
        }
        EXPECT_EQ(test::ReadBytes("h.db"), before) << c.name;
    }
}

}  // namespace
}  // namespace marfin
