// Opening a history: what is created, what is brought up to date, and every file that is
// refused (not a history, a newer schema, this user may not write it or its directory,
// another writer holds it) fails in the history's section with a cause naming the file,
// and leaves it byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "history/schema.h"
#include "support/files.h"
#include "support/process.h"
#include "support/traced_process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using history::Database;
using history::History;
using history::Statement;
using test::ReadBytes;
using test::Sql;
using test::Value;
using test::WriteBytes;

constexpr int kNobody = 65534;

// A history with one run recorded.
void MakeHistory(const std::string& path) {
    History::Open(path).Record(test::SampleRun("2026-12-23 14:05", 1));
}

TEST(HistoryOpen, RefusedFilesAreLeftAsTheyWere) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> arrange;
        std::string cause;
        bool locked = false;  // another connection holds the write lock meanwhile
    };
    // The check runs as another user when the tests run as root (root may write anything),
    // the files being that user's.
    const int run_user = ::geteuid() == 0 ? kNobody : -1;
    std::unique_ptr<Database> holder;  // the "other writer" of the locked case
    const Case cases[] = {
        {"not an SQLite database", "h.db",
         [] { WriteBytes("h.db", std::string("QWK import log\r\n\x1A", 17)); },
         "cannot open history 'h.db': it is not an SQLite database"},
        {"another SQLite database", "h.db", [] { Sql("h.db", "CREATE TABLE mail (n INTEGER)"); },
         "history 'h.db': it is an SQLite database, but not a marfin history"},
        {"another program's empty database", "h.db",
         [] { Sql("h.db", "PRAGMA application_id = 7; PRAGMA user_version = 1"); },
         "history 'h.db': it is an SQLite database, but not a marfin history"},
        {"a newer schema", "h.db",
         [] {
             MakeHistory("h.db");
             Sql("h.db", "PRAGMA user_version = 3");
         },
         "history 'h.db': its schema is version 3, newer than this marfin knows (2): use the "
         "marfin that wrote it, or a later one"},
        {"a directory", "h.db", [] { fs::create_directory("h.db"); },
         "history 'h.db': it is a directory"},
        {"a FIFO", "h.db", [] { ::mkfifo("h.db", 0666); },
         "history 'h.db': it is not a regular file"},
        {"a file this user may not write", "h.db",
         [] {
             MakeHistory("h.db");
             fs::permissions("h.db", fs::perms(0444));
         },
         "cannot write history 'h.db': Permission denied"},
        {"a directory this user may not write", "ro/h.db",
         [] {
             fs::create_directory("ro");
             MakeHistory("ro/h.db");
             fs::permissions("ro", fs::perms(0555));
         },
         "cannot create the rollback journal 'ro/h.db-journal': Permission denied (SQLite "
         "writes it beside the history while a run is recorded, so the history's directory "
         "must be writable)"},
        {"a new file in a directory this user may not write", "ro/h.db",
         [] {
             fs::create_directory("ro");
             fs::permissions("ro", fs::perms(0555));
         },
         "cannot create history 'ro/h.db': Permission denied"},
        {"a missing directory", "gone/h.db", [] {},
         "cannot create history 'gone/h.db': No such file or directory"},
        {"locked by another writer", "h.db", [] { MakeHistory("h.db"); },
         "cannot open history 'h.db': another program holds its lock, and kept it longer than "
         "the busy timeout (0.2 s)",
         true},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        c.arrange();
        if (run_user >= 0) test::GiveTo(dir.Path(), run_user);
        const auto before = test::Snapshot(dir.Path());
        // After the snapshot: a process that closes any descriptor of a file loses its
        // locks on it, so the file is not read while the lock is held.
        if (c.locked) {
            holder = std::make_unique<Database>("h.db", SQLITE_OPEN_READWRITE);
            holder->Execute("BEGIN IMMEDIATE");
        }
        auto r =
            test::RunProgram(HISTORY_RECORD_BINARY, {"--check", "--busy-timeout", "200", c.path},
                             dir.Path(), {}, run_user);
        EXPECT_EQ(r.status, 28) << c.name;
        EXPECT_EQ(r.err, "history_record: " + c.cause + "\n") << c.name;
        holder.reset();
        EXPECT_EQ(test::Snapshot(dir.Path()), before) << c.name << ": the refused file changed";
    }
}

// marfin-view reads the history as a user who may not write it: nothing is created or
// changed, and what is not a readable history is refused.
TEST(HistoryOpen, ToReadOnly) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string out, err;
    };
    const Case cases[] = {
        {"a history this user may only read",
         [] {
             MakeHistory("h.db");
             fs::permissions("h.db", fs::perms(0444));
         },
         "runs: 1\n", ""},
        {"a missing file", [] {}, "", "cannot open history 'h.db': No such file or directory"},
        {"an empty file", [] { WriteBytes("h.db", ""); }, "",
         "history 'h.db': it is empty: no run has been recorded in it"},
        {"another SQLite database", [] { Sql("h.db", "CREATE TABLE mail (n INTEGER)"); }, "",
         "history 'h.db': it is an SQLite database, but not a marfin history"},
        {"a recording cut short",
         [] {
             MakeHistory("h.db");
             fs::copy_file("h.db", "x.db");
             // Killed before it removes its journal (its last removal): the journal is hot.
             test::TracedRun whole = test::RunKilledAt(HISTORY_RECORD_BINARY,
                                                       {"x.db", "2026-12-24 03:00", "2"}, ".", {});
             fs::remove("x.db");
             auto removal = std::find_if(whole.calls.rbegin(), whole.calls.rend(), [](long n) {
                 return n == SYS_unlink || n == SYS_unlinkat;
             });
             ASSERT_NE(removal, whole.calls.rend());
             long call = static_cast<long>(whole.calls.rend() - removal);
             test::RunKilledAt(HISTORY_RECORD_BINARY, {"h.db", "2026-12-24 03:00", "2"}, ".",
                               {call});
             ASSERT_TRUE(test::Exists("h.db-journal"));
         },
         "",
         "cannot open history 'h.db': a recording that was cut short left its rollback journal "
         "beside it, which only a program that may write the history can roll back (the next "
         "run of marfin with this history does)"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        fs::permissions(dir.Path(), fs::perms(0755));
        c.arrange();
        const auto before = test::Snapshot(dir.Path());
        auto r = test::RunProgram(HISTORY_RECORD_BINARY, {"--read", "h.db"}, dir.Path(), {},
                                  ::geteuid() == 0 ? kNobody : -1);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 28) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err.empty() ? "" : "history_record: " + c.err + "\n") << c.name;
        EXPECT_EQ(test::Snapshot(dir.Path()), before) << c.name << ": the file changed";
    }
}

TEST(HistoryOpen, AHistoryOpenedToReadIsNotRecordedIn) {
    test::ScratchDirectory dir;
    MakeHistory("h.db");
    History history = History::OpenToRead("h.db");
    try {
        history.Record(test::SampleRun("2026-12-24 03:00", 2));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "cannot record the run in history 'h.db': it was opened for reading only");
    }
}

TEST(HistoryOpen, InProcessTheErrorCarriesTheHistorysSection) {
    test::ScratchDirectory dir;
    fs::create_directory("h.db");
    try {
        History::Open("h.db");
        FAIL() << "a directory was opened as a history";
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::History);
        EXPECT_STREQ(e.what(), "history 'h.db': it is a directory");
    }
}

// The history takes the retention periods the command line takes, and refuses the others
// before it looks at the file.
TEST(HistoryOpen, ARetentionPeriodBelowTheLeastIsRefused) {
    test::ScratchDirectory dir;
    for (int days : {history::kLeastRetentionDays - 1, -400}) {
        try {
            History::Open("h.db", {std::chrono::milliseconds(5000), days});
            ADD_FAILURE() << days << " days taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::History);
            EXPECT_EQ(std::string(e.what()), "history 'h.db': the retention period must be " +
                                                 std::to_string(history::kLeastRetentionDays) +
                                                 " day or more");
        }
        EXPECT_FALSE(test::Exists("h.db")) << days;
    }
    History::Open("h.db", {std::chrono::milliseconds(5000), history::kLeastRetentionDays});
}

TEST(HistoryOpen, ANameWithControlBytesIsShownPrintable) {
    test::ScratchDirectory dir;
    fs::create_directory("h\x1b[2J.db");
    try {
        History::Open("h\x1b[2J.db");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "history 'h\\x1B[2J.db': it is a directory");
    }
}

TEST(HistoryOpen, MissingAndEmptyFilesBecomeHistories) {
    for (bool empty_file : {false, true}) {
        test::ScratchDirectory dir;
        if (empty_file) WriteBytes("h.db", "");  // made by the sysop with the owner and mode wanted
        History::Open("h.db");
        Database database("h.db", SQLITE_OPEN_READONLY);
        EXPECT_EQ(Value(database, "PRAGMA application_id"), history::kApplicationId);
        EXPECT_EQ(Value(database, "PRAGMA user_version"), 2);
        EXPECT_EQ(Value(database, "SELECT count(*) FROM runs"), 0);
        Statement mode(database, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.Step());
        EXPECT_EQ(mode.Text(0), "delete");
        EXPECT_FALSE(test::Exists("h.db-journal"));
        EXPECT_FALSE(test::Exists("h.db-wal"));
    }
}

TEST(HistoryOpen, AnExistingHistoryOpensAsItIs) {
    test::ScratchDirectory dir;
    MakeHistory("h.db");
    std::string before = ReadBytes("h.db");
    History history = History::Open("h.db");
    EXPECT_EQ(ReadBytes("h.db"), before);
    EXPECT_EQ(history.Span().runs, 1);
}

TEST(HistoryOpen, ALinkedHistoryIsWrittenAtItsTarget) {
    test::ScratchDirectory dir;
    fs::create_directory("data");
    MakeHistory("data/h.db");
    fs::create_symlink("data/h.db", "h.db");
    History history = History::Open("h.db");
    history.Record(test::SampleRun("2026-12-24 14:05", 2));
    EXPECT_TRUE(fs::is_symlink("h.db"));
    EXPECT_EQ(History::Open("data/h.db").Span().runs, 2);
}

// A history a sysop switched to a write-ahead log (sqlite3 history.db 'PRAGMA
// journal_mode=WAL'), so that a dashboard reads it while a run writes: runs record into it
// and readers read it, as in the rollback journal's mode, and it stays in WAL mode. While a
// writer holds it, a reader of a WAL history reads on; one of a journalled history waits.
TEST(HistoryOpen, AHistoryInWalModeIsRecordedInAndRead) {
    for (const char* mode : {"wal", "delete"}) {
        SCOPED_TRACE(mode);
        test::ScratchDirectory dir;
        MakeHistory("h.db");
        auto switched = test::RunProgram(
            "sqlite3", {"h.db", "PRAGMA journal_mode=" + std::string(mode)}, dir.Path());
        ASSERT_EQ(switched.out, std::string(mode) + "\n") << switched.err;
        auto recorded =
            test::RunProgram(HISTORY_RECORD_BINARY, {"h.db", "2026-12-24 03:00", "2"}, dir.Path());
        EXPECT_EQ(recorded.status, 0) << recorded.err;
        History::Open("h.db").Record(test::SampleRun("2026-12-25 03:00", 3));
        EXPECT_EQ(History::OpenToRead("h.db").Span().runs, 3);
        EXPECT_EQ(
            test::SumsOf("h.db"),
            test::SumsOf({test::SampleRun("", 1), test::SampleRun("", 2), test::SampleRun("", 3)}));
        EXPECT_EQ(test::Rows("h.db", "PRAGMA journal_mode"), std::vector<std::string>{mode});

        Database writer("h.db", SQLITE_OPEN_READWRITE);
        writer.Execute("BEGIN EXCLUSIVE; DELETE FROM run_unknown_names;");
        auto read = test::RunProgram(HISTORY_RECORD_BINARY,
                                     {"--read", "--busy-timeout", "200", "h.db"}, dir.Path());
        EXPECT_EQ(read.status, std::string(mode) == "wal" ? 0 : 28) << read.err;
        writer.Execute("ROLLBACK");
    }
}

// The migration runs its steps in order inside the caller's transaction: a later step's
// failure leaves the file at the version it had.
TEST(HistoryOpen, MigrationStepsRunInTurnOrNotAtAll) {
    static const history::SchemaStep steps[] = {
        {"CREATE TABLE a (x INTEGER);"},
        {"INSERT INTO a VALUES (1);"},
        {"INSERT INTO a VALUES (2); INSERT INTO missing VALUES (3);"},
    };
    test::ScratchDirectory dir;
    {
        Database database("m.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        history::Transaction transaction(database);
        history::Migrate(database, 0, std::span(steps, 2));
        transaction.Commit();
        EXPECT_EQ(Value(database, "PRAGMA user_version"), 2);
        EXPECT_EQ(Value(database, "SELECT sum(x) FROM a"), 1);
    }
    {
        Database database("m.db", SQLITE_OPEN_READWRITE);
        EXPECT_THROW(
            {
                history::Transaction transaction(database);
                history::Migrate(database, 2, steps);
                transaction.Commit();
            },
            Error);
        EXPECT_EQ(Value(database, "PRAGMA user_version"), 2);
        EXPECT_EQ(Value(database, "SELECT sum(x) FROM a"), 1);
    }
}

// A new history takes both steps: version 1's tables, then version 2's made from them, so
// that what a new history holds is what a migrated one does.
TEST(HistoryOpen, TheSchemaOfVersionTwoIsWhatTheStepsMake) {
    EXPECT_EQ(history::SchemaVersion(), 2);
    test::ScratchDirectory dir;
    History::Open("h.db");
    EXPECT_EQ(test::Rows("h.db",
                         "SELECT type || ' ' || name FROM sqlite_schema "
                         "WHERE name NOT LIKE 'sqlite_autoindex%' ORDER BY type, name"),
              (std::vector<std::string>{
                  "index conferences_by_number", "index runs_by_stamp", "table conferences",
                  "table month_conferences", "table networks", "table run_conferences",
                  "table run_networks", "table run_shared_names", "table run_unknown_names",
                  "table run_unshown_conferences", "table run_unshown_fields",
                  "table run_unshown_tallies", "table runs", "table store", "view conference_mail",
                  "view network_totals", "view unshown_mail"}));
    EXPECT_EQ(test::Rows("h.db", "SELECT key || '=' || value FROM store"),
              std::vector<std::string>{"folded_before=0000-00"});
}

}  // namespace
}  // namespace marfin
