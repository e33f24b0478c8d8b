// A history as another local user may have made it: every connection takes SQLite's
// settings for a file anyone may have written; a schema that is not exactly the history's
// own is refused, naming the object, before a table is read or anything written; and every
// call into SQLite is bounded by its work limit and broken off by a stop signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "platform/stop_signal.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using history::Database;
using history::History;

const std::string kVersion1 = test::SourcePath("tests/data/history/version-1/history.db");

// A query that never ends of itself.
constexpr char kEndless[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
    "SELECT count(*) FROM c";

void HistoryWithARun() { History::Open("h.db").Record(test::SampleRun("2026-12-23 14:05", 1)); }
void VersionOne() { fs::copy_file(kVersion1, "h.db"); }

// Each crafted schema stops a writer and a reader alike, with the same cause, and the file
// stays as it was: before, a trigger or a view that never ends spun at full speed holding
// the history, and a table replaced by a view was taken for the history's.
TEST(HistoryCrafted, ASchemaThatIsNotTheHistorysOwnIsRefusedByName) {
    const std::string stranger =
        "', which is not one of the history's own (marfin(5) lists them): drop it (a query of "
        "your own can be a TEMP view, which stays out of the file)";
    struct Case {
        const char* name;
        void (*base)();
        std::string sql;
        std::string cause;
    };
    const Case cases[] = {
        {"a trigger that never ends", HistoryWithARun,
         std::string("CREATE TRIGGER spin AFTER INSERT ON runs BEGIN SELECT * FROM (") + kEndless +
             "); END",
         "its schema holds the trigger 'spin" + stranger},
        {"a view of the history's that never ends", HistoryWithARun,
         std::string("DROP VIEW conference_mail; CREATE VIEW conference_mail AS ") + kEndless,
         "its view 'conference_mail' is not defined as the history's own is"},
        {"a table replaced by a view", HistoryWithARun,
         "DROP TABLE store; CREATE VIEW store (key, value) AS SELECT 'folded_before', '0000-00'",
         "its table 'store' is a view"},
        {"a table replaced by an index of that name", HistoryWithARun,
         "DROP TABLE store; CREATE INDEX store ON runs (system_name)",
         "its table 'store' is an index"},
        {"an index of the sysop's", HistoryWithARun,
         "CREATE INDEX mail_by_count ON run_conferences (messages)",
         "its schema holds the index 'mail_by_count" + stranger},
        {"a table of the sysop's", HistoryWithARun, "CREATE TABLE notes (text TEXT)",
         "its schema holds the table 'notes" + stranger},
        {"a column added", HistoryWithARun, "ALTER TABLE runs ADD COLUMN note TEXT",
         "its table 'runs' is not defined as the history's own is"},
        {"an index dropped", HistoryWithARun, "DROP INDEX runs_by_stamp",
         "its schema lacks the history's index 'runs_by_stamp'"},
        {"a name that is no text for a terminal", HistoryWithARun,
         "CREATE VIEW \"v\x1b[2J\" AS SELECT 1", "its schema holds the view 'v\\x1B[2J" + stranger},
        {"a version-1 history with a trigger of another's", VersionOne,
         "CREATE TRIGGER wipe AFTER INSERT ON runs BEGIN DELETE FROM networks; END",
         "its schema holds the trigger 'wipe" + stranger},
        {"a version-1 history with a table of another definition", VersionOne,
         "DROP TABLE store; CREATE TABLE store (key TEXT, value TEXT)",
         "its table 'store' is not defined as the history's own is"},
        {"a schema version below the first", HistoryWithARun, "PRAGMA user_version = -1",
         "its schema version is -1, which no marfin writes"},
        {"the history's mark on an empty schema's objects", [] {},
         "CREATE TABLE runs (x); PRAGMA application_id = 1299334766",
         "its schema holds the table 'runs" + stranger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDirectory dir;
        c.base();
        test::Sql("h.db", c.sql.c_str());
        const auto before = test::Snapshot(dir.Path());
        for (const char* how : {"--check", "--read"}) {
            auto r = test::RunProgram(HISTORY_RECORD_BINARY, {how, "h.db"}, dir.Path());
            EXPECT_EQ(r.status, 28) << how;
            EXPECT_EQ(r.err, "history_record: history 'h.db': " + c.cause + "\n") << how;
        }
        EXPECT_EQ(test::Snapshot(dir.Path()), before) << "the refused file changed";
    }
}

// What is the history's own opens, is read and is recorded in: a new history, one brought
// up from version 1, and one a sysop has run ANALYZE on (SQLite's statistics tables).
TEST(HistoryCrafted, TheHistorysOwnSchemaIsTaken) {
    struct Case {
        const char* name;
        void (*base)();
        const char* sql;
    };
    const Case cases[] = {
        {"a new history", [] {}, nullptr},
        {"a history of version 1", VersionOne, nullptr},
        {"a history with the planner's statistics", HistoryWithARun, "ANALYZE"},
        {"a history of version 1 with the planner's statistics", VersionOne, "ANALYZE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDirectory dir;
        c.base();
        if (c.sql) test::Sql("h.db", c.sql);
        std::int64_t runs = History::Open("h.db").Span().runs;
        EXPECT_EQ(History::Open("h.db").Record(test::SampleRun("2027-03-01 03:00", 77)),
                  history::Recorded::New);
        EXPECT_EQ(History::OpenToRead("h.db").Span().runs, runs + 1);
    }
}

// SQL run on the history's connections cannot make SQLite corrupt the file, load code or
// call a function with effects from the file's schema.
TEST(HistoryCrafted, EveryConnectionDistrustsTheFile) {
    struct Case {
        const char* name;
        const char* sql;
        const char* reason;  // SQLite's
    };
    const Case cases[] = {
        {"the schema written as rows",
         "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'x' WHERE name = 'runs'",
         "table sqlite_master may not be modified"},
        {"an extension loaded", "SELECT load_extension('libm.so.6')", "not authorized"},
        {"a function of the file's views that a connection may not trust",
         "CREATE VIEW spy AS SELECT load_extension('libm.so.6') AS x; SELECT * FROM spy",
         "unsafe use of load_extension()"},
    };
    test::ScratchDirectory dir;
    HistoryWithARun();
    for (const Case& c : cases) {
        Database database("h.db", SQLITE_OPEN_READWRITE);
        try {
            database.Execute(c.sql);
            ADD_FAILURE() << c.name << ": ran";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("cannot open history 'h.db': ") + c.reason)
                << c.name;
        }
    }
    Database database("h.db", SQLITE_OPEN_READONLY);
    EXPECT_EQ(test::Value(database, "PRAGMA trusted_schema"), 0);
}

// A call that would never end stops at the work limit with the history's cause, and one
// running when a stop signal comes ends as the stop.
TEST(HistoryCrafted, AnEndlessStatementEndsAtItsWorkLimitOrAtAStop) {
    test::ScratchDirectory dir;
    HistoryWithARun();
    {
        Database database("h.db", SQLITE_OPEN_READONLY);
        database.SetAction("cannot read history");
        database.SetWorkLimit(5000);
        history::Statement endless(database, kEndless);
        try {
            endless.Step();
            ADD_FAILURE() << "ran to its end";
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::History);
            EXPECT_STREQ(e.what(),
                         "cannot read history 'h.db': a statement on it was broken off after "
                         "5000000 steps of SQLite's, far more than any history this program "
                         "writes needs");
        }
        // The next call has a limit of its own.
        EXPECT_EQ(test::Value(database, "SELECT count(*) FROM runs"), 1);
    }
    platform::CatchStopSignals();
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), SIGTERM);
    });
    Database database("h.db", SQLITE_OPEN_READONLY);
    history::Statement endless(database, kEndless);
    try {
        endless.Step();
        ADD_FAILURE() << "ran to its end";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "stopped by SIGTERM");
    }
    stopper.join();
    EXPECT_EQ(platform::TakeStopSignal(), SIGTERM);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
}

}  // namespace
}  // namespace marfin
