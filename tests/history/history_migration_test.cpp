// A history of schema version 1 brought to version 2 in the transaction that opens it. The
// file in tests/data/history/version-1 was made by marfin's history of version 1 (85 runs
// from 2026-11-01 to 2027-02-20, a retention period of 30 days: two months folded and one
// summed, runs recorded late into both, a repeat, names with code page 437 letters and a
// control byte), beside the page, bulletins and CSV that marfin-view of that version made
// of it (the page and bulletins made again where their form has changed since, the CSV
// as it was). After the migration every figure and name is there, names as UTF-8, and
// marfin-view makes those files byte for byte; a migration that fails leaves version 1 as
// it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"
#include "support/sqlite_fault_layer.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using history::History;

const std::string kVersion1 = test::SourcePath("tests/data/history/version-1/");

// Rows of a query on the version-1 file, each its columns joined by '|', with the names of
// the columns named in `names` (from 0) as UTF-8: what version 2 holds.
std::vector<std::string> Version1Rows(const std::string& path, const std::string& sql, int columns,
                                      std::vector<int> names) {
    history::Database database(path, SQLITE_OPEN_READONLY);
    // Version 1's views call JSON functions, which a connection that does not trust the
    // file's schema refuses to run in a view; the sqlite3 shell trusts it.
    database.Execute("PRAGMA trusted_schema = ON");
    history::Statement statement(database, sql);
    std::vector<std::string> rows;
    while (statement.Step()) {
        std::string row;
        for (int column = 0; column < columns; ++column) {
            bool name = std::find(names.begin(), names.end(), column) != names.end();
            std::string text = statement.Text(column);
            row += (column ? "|" : "") + (name ? Cp437Text(text) : text);
        }
        rows.push_back(row);
    }
    return rows;
}

// What both versions hold alike, and the query that reads it from each.
struct Held {
    const char* what;
    const char* version_1;
    const char* version_2;
    int columns;
    std::vector<int> names;
};

const Held kHeld[] = {
    {"runs",
     "SELECT run_id, stamp, system_name, log_size, hex(log_hash), repeats, "
     "coalesce(last_repeat, '') FROM runs ORDER BY run_id",
     nullptr,
     7,
     {2}},
    {"networks", "SELECT network_id, name FROM networks ORDER BY network_id", nullptr, 2, {1}},
    {"conferences",
     "SELECT conference_id, number, name, network_id, first_mail FROM conferences "
     "ORDER BY conference_id",
     nullptr,
     5,
     {2}},
    {"totals boxes", "SELECT * FROM network_totals ORDER BY stamp, network", nullptr, 5, {1}},
    {"conference figures",
     "SELECT stamp, network, number, name, messages FROM conference_mail "
     "ORDER BY stamp, number, name",
     nullptr,
     5,
     {1, 3}},
    {"unknown names",
     "SELECT run_id, name, messages FROM run_unknown_names ORDER BY 1, 2",
     nullptr,
     3,
     {1}},
    {"unshown tallies",
     "SELECT run_id, file, messages FROM run_unshown_tallies ORDER BY 1, 2",
     nullptr,
     3,
     {1}},
    {"unshown fields",
     "SELECT run_id, file, field FROM run_unshown_fields ORDER BY 1, 2, 3",
     nullptr,
     3,
     {1, 2}},
    {"shared names",
     "SELECT run_id, name, network, messages FROM run_shared_names ORDER BY 1, 2, 3",
     nullptr,
     4,
     {1, 2}},
    {"folded months",
     "SELECT month, conference_id, messages FROM month_conferences WHERE month < "
     "(SELECT value FROM store WHERE key = 'folded_before') ORDER BY 1, 2",
     "SELECT month, conference_id, messages FROM month_conferences ORDER BY 1, 2",
     3,
     {}},
};

TEST(HistoryMigration, EveryFigureAndNameOfVersionOneIsThereAsUtf8) {
    test::ScratchDirectory dir;
    fs::copy_file(kVersion1 + "history.db", "h.db");
    std::vector<std::vector<std::string>> before;
    for (const Held& held : kHeld) {
        before.push_back(Version1Rows("h.db", held.version_1, held.columns, held.names));
        EXPECT_FALSE(before.back().empty()) << held.what;
    }
    History::Open("h.db");
    EXPECT_EQ(test::Rows("h.db", "PRAGMA user_version"), std::vector<std::string>{"2"});
    EXPECT_EQ(test::IntegrityOf("h.db"), "ok");
    EXPECT_EQ(test::Rows("h.db", "PRAGMA foreign_key_check"), std::vector<std::string>{});
    for (std::size_t i = 0; i < std::size(kHeld); ++i) {
        const Held& held = kHeld[i];
        const char* sql = held.version_2 ? held.version_2 : held.version_1;
        EXPECT_EQ(test::Rows("h.db", sql, held.columns), before[i]) << held.what;
    }
    // A name as sqlite3 and other tools read it: "Märchen und Sagen", "Café ☺ Chat".
    EXPECT_EQ(
        test::Rows("h.db",
                   "SELECT name FROM conferences WHERE number IN (16, 17) "
                   "ORDER BY number"),
        (std::vector<std::string>{"M\xC3\xA4rchen und Sagen", "Caf\xC3\xA9 \xE2\x98\xBA Chat"}));
    // Each conference's latest day of mail, which version 1 kept partly in its month rows,
    // is the latest of its runs' and folded months' days with mail.
    EXPECT_EQ(test::Rows("h.db",
                         "SELECT number || '|' || last_mail FROM conferences "
                         "WHERE number IN (2, 8) ORDER BY conference_id"),
              (std::vector<std::string>{"2|2026-11-14", "8|2027-02-20"}));
}

TEST(HistoryMigration, TheSchemaIsThatOfANewHistory) {
    test::ScratchDirectory dir;
    fs::copy_file(kVersion1 + "history.db", "migrated.db");
    History::Open("migrated.db");
    History::Open("new.db");
    const char schema[] =
        "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema "
        "ORDER BY type, name";
    EXPECT_EQ(test::Rows("migrated.db", schema, 4), test::Rows("new.db", schema, 4));
}

// The page (as of the newest day, a day in the last week, and a day whose windows reach
// into the folded months), the bulletins and the CSV, as marfin-view of version 1 made them
// (the CSV's text fields quoted, as it quotes them now).
TEST(HistoryMigration, MarfinViewMakesWhatItMadeOfVersionOne) {
    test::ScratchDirectory dir;
    fs::copy_file(kVersion1 + "history.db", "h.db");
    History::Open("h.db");
    const std::string report = test::SourcePath("tests/data/example/NEWMAIL.ANS");
    struct Output {
        std::vector<std::string> args;
        // Each file of version 1's and where it is made now ("": on standard output).
        std::vector<std::pair<std::string, std::string>> files;
    };
    const Output outputs[] = {
        {{"--html", report, "--history", "h.db", "--as-of", "2027-02-20", "-o", "out"},
         {{"page-2027-02-20.html", "out"}}},
        {{"--html", report, "--history", "h.db", "--as-of", "2027-02-14", "-o", "out"},
         {{"page-2027-02-14.html", "out"}}},
        {{"--html", report, "--history", "h.db", "--as-of", "2027-01-12", "-o", "out"},
         {{"page-2027-01-12.html", "out"}}},
        {{"--history", "h.db", "--period", "week", "--so-far", "--as-of", "2027-02-20", "-o",
          "out"},
         {{"WEEK.BBS", "out.BBS"}, {"WEEK.ANS", "out.ANS"}}},
        {{"--history", "h.db", "--period", "week", "--so-far", "--as-of", "2026-12-30", "-o",
          "out"},
         {{"WEEKDEC.BBS", "out.BBS"}, {"WEEKDEC.ANS", "out.ANS"}}},
        {{"--history", "h.db", "--period", "month", "--as-of", "2027-01-31", "-o", "out"},
         {{"MONTH.BBS", "out.BBS"}, {"MONTH.ANS", "out.ANS"}}},
        {{"--history", "h.db", "--csv"}, {{"history.csv", ""}}},
    };
    for (const Output& output : outputs) {
        test::ProcessResult r = test::RunProgram(MARFIN_VIEW_BINARY, output.args, dir.Path());
        ASSERT_EQ(r.status, 0) << output.files[0].first << ": " << r.err;
        for (const auto& [version_1_file, now] : output.files) {
            test::ExpectGolden("history/version-1/" + version_1_file,
                               now.empty() ? r.out : test::ReadBytes(now));
        }
    }
}

TEST(HistoryMigration, AHistoryThatCannotBeBroughtUpToDateStaysAsItWas) {
    test::ScratchDirectory dir;
    fs::copy_file(kVersion1 + "history.db", "h.db");
    // A name written by hand with a NUL byte, which UTF-8 text would not give back.
    test::Sql("h.db",
              "UPDATE networks SET name = 'Pine' || char(0) || 'Net' WHERE name = 'PineNet'");
    const std::string before = test::ReadBytes("h.db");
    try {
        History::Open("h.db");
        ADD_FAILURE() << "brought up to date";
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::History);
        EXPECT_EQ(std::string(e.what()),
                  "cannot open history 'h.db': the name 'Pine\\x00Net' holds a NUL byte, which "
                  "UTF-8 text cannot keep");
    }
    EXPECT_EQ(test::ReadBytes("h.db"), before);
    EXPECT_FALSE(test::Exists("h.db-journal"));
}

// A fault at each file operation of the migration: the file is version 1 as it was or
// version 2 whole, and the next open brings it up to date.
TEST(HistoryMigration, AFailureAtAnyFileOperationLeavesVersionOneOrTwoWhole) {
    test::UseSqliteFaultLayer();
    test::ScratchDirectory dir;
    fs::copy_file(kVersion1 + "history.db", "v1.db");
    const std::string version_1 = test::ReadBytes("v1.db");
    fs::copy_file("v1.db", "v2.db");
    History::Open("v2.db");
    const test::HistorySums migrated = test::SumsOf("v2.db");
    long nth = 1;
    for (bool done = false; !done; ++nth) {
        SCOPED_TRACE("file operation " + std::to_string(nth));
        test::WriteBytes("h.db", version_1);
        test::FaultedOpen open = test::OpenWithFaultAt("h.db", nth);
        done = !open.fired;
        EXPECT_EQ(open.section, Section::History);
        EXPECT_EQ(open.opened, !open.fired);
        if (!open.opened) {
            // Rolled back by a connection that may write, as the next run's open does.
            EXPECT_EQ(test::IntegrityOf("h.db"), "ok");
            std::string version = test::Rows("h.db", "PRAGMA user_version")[0];
            EXPECT_TRUE(version == "1" || version == "2") << version;
            if (version == "1") {
                EXPECT_EQ(test::ReadBytes("h.db"), version_1);
            }
        }
        History::Open("h.db");
        EXPECT_EQ(test::SumsOf("h.db"), migrated);
        ASSERT_LT(nth, 5000);
    }
    EXPECT_GT(nth, 20);
}

}  // namespace
}  // namespace marfin
