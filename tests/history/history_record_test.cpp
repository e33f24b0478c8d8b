// Recording runs: each import log once (a rerun counted, never added), runs dated in any
// order, a record built wrongly refused before the file is touched, two writers at once,
// and a recording that fails at any one of its file operations leaves the history whole,
// without the run, and the next recording succeeds.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "platform/fault_seam.h"
#include "support/files.h"
#include "support/process.h"
#include "support/sqlite_fault_layer.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using history::History;
using history::HistoryOptions;
using history::Recorded;
using history::RunRecord;
using test::SampleRun;
using test::SumsOf;

TEST(HistoryRecord, AnImportLogIsRecordedOnceAndItsRepeatsCounted) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    RunRecord first = SampleRun("2026-12-23 03:00", 1);
    EXPECT_EQ(history.Record(first), Recorded::New);
    RunRecord rerun = first;  // the same import log, tallied again an hour later
    rerun.stamp = "2026-12-23 04:00";
    EXPECT_EQ(history.Record(rerun), Recorded::Repeat);
    rerun.stamp = "2026-12-23 05:30";
    EXPECT_EQ(history.Record(rerun), Recorded::Repeat);
    EXPECT_EQ(SumsOf("h.db"), SumsOf({first, rerun, rerun}));

    history::Database database("h.db", SQLITE_OPEN_READONLY);
    history::Statement run(database, "SELECT stamp, repeats, last_repeat FROM runs");
    ASSERT_TRUE(run.Step());
    EXPECT_EQ(run.Text(0), "2026-12-23 03:00");
    EXPECT_EQ(run.Int(1), 2);
    EXPECT_EQ(run.Text(2), "2026-12-23 05:30");
    EXPECT_FALSE(run.Step());
}

TEST(HistoryRecord, ALogOfTheSameSizeButAnotherHashIsANewRun) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    RunRecord a = SampleRun("2026-12-23 03:00", 1), b = a;
    b.log_hash[7] ^= 1;
    EXPECT_EQ(history.Record(a), Recorded::New);
    EXPECT_EQ(history.Record(b), Recorded::New);
    EXPECT_EQ(history.Span().runs, 2);
}

TEST(HistoryRecord, ARunDatedBeforeTheLastIsRecordedAsDated) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(SampleRun("2026-12-23 03:00", 1));
    history.Record(SampleRun("2026-12-20 03:00", 2));  // a board's clock set back, a late import
    history::HistorySpan span = history.Span();
    EXPECT_EQ(history::DateText(*span.first), "2026-12-20");
    EXPECT_EQ(history::DateText(*span.newest), "2026-12-23");
    auto daily = history.MailPerDay(*span.newest);
    RunRecord late = SampleRun("2026-12-20 03:00", 2);
    std::int64_t on_the_20th = 0;
    for (const auto& network : daily.networks) on_the_20th += network.messages[26];
    std::int64_t expected = 0;
    for (const auto& n : late.networks) expected += n.messages;
    EXPECT_EQ(on_the_20th, expected);
    EXPECT_EQ(daily.runs[26], 1);
    EXPECT_EQ(daily.runs[29], 1);
}

TEST(HistoryRecord, NamesAreStoredOnceWithoutTheirTrailingBlanks) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        history.Record(SampleRun("2026-12-2" + std::to_string(seed) + " 03:00", seed));
    }
    // The three networks and the two network fields no box shows ('' and 'LOCAL'); the six
    // conferences of the boxes and the two of the tally files no box shows.
    EXPECT_EQ(test::Rows("h.db", "SELECT name FROM networks ORDER BY network_id"),
              (std::vector<std::string>{"Local", "ByteNet", "PineNet", "", "LOCAL"}));
    EXPECT_EQ(test::Rows("h.db", "SELECT count(*) FROM conferences"),
              std::vector<std::string>{"8"});
    EXPECT_EQ(test::Rows("h.db", "SELECT name FROM conferences WHERE number = 1"),
              std::vector<std::string>{"Main Board"});
}

// Names are stored as UTF-8, each code page 437 byte as the glyph the PC shows for it (the
// control bytes' glyphs too), so that sqlite3 and other tools read them as text.
TEST(HistoryRecord, NamesAreStoredAsUtf8) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    RunRecord run = test::RunOfMail(
        "2026-12-23 03:00", {{"\x8Esterreich", 16, "M\x84rchen \x01\x7f", 3}}, {"\x8Esterreich"});
    run.system_name = "Caf\x82 Soci\x82t\x82";
    run.unknown_names = {{"\xE1ses Echo   ", 1}};
    history.Record(run);
    EXPECT_EQ(test::Rows("h.db",
                         "SELECT r.system_name || '|' || n.name || '|' || c.name "
                         "FROM runs r, networks n, conferences c"),
              std::vector<std::string>{
                  "Caf\xC3\xA9 Soci\xC3\xA9t\xC3\xA9|\xC3\x84sterreich|M\xC3\xA4rchen "
                  "\xE2\x98\xBA\xE2\x8C\x82"});
    EXPECT_EQ(test::Rows("h.db", "SELECT name FROM run_unknown_names"),
              std::vector<std::string>{"\xC3\x9Fses Echo"});
}

TEST(HistoryRecord, ARecordBuiltWronglyIsRefusedBeforeTheFileIsTouched) {
    struct Case {
        const char* name;
        void (*spoil)(RunRecord&);
        const char* reason;
    };
    const Case cases[] = {
        {"stamp without the time", [](RunRecord& r) { r.stamp = "2026-12-23"; },
         "its date stamp '2026-12-23' is not a date and time such as 2026-12-23 14:05"},
        {"a day that does not exist", [](RunRecord& r) { r.stamp = "2026-02-30 10:00"; },
         "its date stamp '2026-02-30 10:00' is not a date and time such as 2026-12-23 14:05"},
        {"hour 24", [](RunRecord& r) { r.stamp = "2026-12-23 24:00"; },
         "its date stamp '2026-12-23 24:00' is not a date and time such as 2026-12-23 14:05"},
        {"a control byte", [](RunRecord& r) { r.stamp = "2026-12-23\t14:05"; },
         "its date stamp '2026-12-23\\x0914:05' is not a date and time such as 2026-12-23 14:05"},
        {"a NUL in a name, which would not come back",
         [](RunRecord& r) { r.conferences[0].name = std::string("Main\0Board", 10); },
         "the conference name 'Main\\x00Board' holds a NUL byte, which UTF-8 text cannot keep"},
        {"a network twice in the totals box",
         [](RunRecord& r) { r.networks.push_back(r.networks[0]); },
         "network 'Local' is twice in the totals box"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        History history = History::Open("h.db");
        history.Record(SampleRun("2026-12-22 03:00", 9));
        std::string before = test::ReadBytes("h.db");
        RunRecord run = SampleRun("2026-12-23 03:00", 1);
        c.spoil(run);
        try {
            history.Record(run);
            ADD_FAILURE() << c.name << ": recorded";
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::History) << c.name;
            EXPECT_EQ(std::string(e.what()),
                      std::string("cannot record the run in history 'h.db': ") + c.reason)
                << c.name;
        }
        EXPECT_EQ(test::ReadBytes("h.db"), before) << c.name;
        EXPECT_FALSE(test::Exists("h.db-journal")) << c.name;
    }
}

// Two tally directories whose runs share one history, each run recording while the other
// does: every run is in the history once.
TEST(HistoryRecord, TwoWritersAtOnceEachRecordEveryRun) {
    test::ScratchDirectory dir;
    History::Open("h.db");
    std::vector<RunRecord> all;
    auto writer = [](std::uint32_t first_seed, std::string* failure) {
        try {
            History history = History::Open("h.db");
            for (std::uint32_t seed = first_seed; seed < first_seed + 20; ++seed) {
                history.Record(
                    SampleRun("2026-11-" + std::to_string(10 + seed % 20) + " 03:00", seed));
            }
        } catch (const Error& e) {
            *failure = e.what();
        }
    };
    std::string failure_a, failure_b;
    std::thread a(writer, 100, &failure_a), b(writer, 200, &failure_b);
    a.join();
    b.join();
    EXPECT_EQ(failure_a, "");
    EXPECT_EQ(failure_b, "");
    for (std::uint32_t seed = 100; seed < 120; ++seed) all.push_back(SampleRun("", seed));
    for (std::uint32_t seed = 200; seed < 220; ++seed) all.push_back(SampleRun("", seed));
    EXPECT_EQ(SumsOf("h.db"), SumsOf(all));
    // Each writer looks its conferences up inside its transaction: none is added twice (the
    // six of the boxes and the two of the tally files no box shows).
    EXPECT_EQ(test::Rows("h.db", "SELECT count(*) FROM conferences"),
              std::vector<std::string>{"8"});
}

TEST(HistoryRecord, TwoProcessesAtOnceEachRecordEveryRun) {
    test::ScratchDirectory dir;
    auto script = [](int first_seed) {
        std::string loop;
        for (int seed = first_seed; seed < first_seed + 10; ++seed) {
            loop += "'" HISTORY_RECORD_BINARY "' h.db '2026-11-0" + std::to_string(seed % 9 + 1) +
                    " 03:00' " + std::to_string(seed) + " >/dev/null || exit 1; ";
        }
        return loop;
    };
    std::string both =
        "(" + script(300) + ") & a=$!; (" + script(400) + ") & b=$!; " + "wait $a && wait $b";
    auto r = test::RunProgram("sh", {"-c", both}, ".");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<RunRecord> all;
    for (std::uint32_t seed = 300; seed < 310; ++seed) all.push_back(SampleRun("", seed));
    for (std::uint32_t seed = 400; seed < 410; ++seed) all.push_back(SampleRun("", seed));
    EXPECT_EQ(SumsOf("h.db"), SumsOf(all));
}

// The history as recorded so far, copied into place before each try of the sweep.
std::vector<RunRecord> EarlierRuns() {
    std::vector<RunRecord> runs;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        runs.push_back(SampleRun("2026-12-0" + std::to_string(seed) + " 03:00", seed));
    }
    return runs;
}

// Fails the nth file operation of the history (any kind: opens, reads, writes, syncs,
// truncations, removals and looks) with errno_value; counts them all.
struct FailNth {
    long nth;
    int errno_value;
    long seen = 0;
    bool fired = false;
    int operator()(platform::FileOp, std::string_view) {
        if (++seen != nth) return 0;
        fired = true;
        return errno_value;
    }
};

// Each way a run is recorded: into the month of the newest run, as the first of a later
// month, late into an earlier month, late into one folded.
TEST(HistoryRecord, AFailureAtAnyFileOperationLeavesTheHistoryWholeWithoutTheRun) {
    test::UseSqliteFaultLayer();
    struct Case {
        const char* name;
        std::vector<RunRecord> earlier;
        RunRecord run;
        int retention_days;
    };
    auto earlier_and = [](const char* stamp, std::uint32_t seed) {
        std::vector<RunRecord> runs = EarlierRuns();
        runs.push_back(SampleRun(stamp, seed));
        return runs;
    };
    const Case cases[] = {
        {"into the newest month", EarlierRuns(), SampleRun("2026-12-05 03:00", 4), 400},
        {"the first of a month", EarlierRuns(), SampleRun("2027-01-05 03:00", 4), 400},
        {"late into an earlier month", earlier_and("2027-01-02 03:00", 5),
         SampleRun("2026-12-05 03:00", 4), 400},
        {"late into a month folded", earlier_and("2027-03-01 03:00", 5),
         SampleRun("2026-12-05 03:00", 4), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDirectory dir;
        const HistoryOptions options{std::chrono::milliseconds(5000), c.retention_days};
        {
            History history = History::Open("template.db", options);
            for (const RunRecord& run : c.earlier) history.Record(run);
        }
        const std::string earlier = test::ReadBytes("template.db");
        std::vector<RunRecord> with_run = c.earlier;
        with_run.push_back(c.run);
        for (int errno_value : {EIO, ENOSPC | platform::kShortWrite}) {
            long nth = 1;
            for (bool done = false; !done; ++nth) {
                SCOPED_TRACE("file operation " + std::to_string(nth) + ", errno " +
                             std::to_string(errno_value & 0xFFFF));
                test::WriteBytes("h.db", earlier);
                auto fail = std::make_shared<FailNth>(FailNth{nth, errno_value});
                bool recorded = false;
                std::string cause;
                {
                    History history = History::Open("h.db", options);
                    platform::SetFaultHook([fail](platform::FileOp op, std::string_view path) {
                        return (*fail)(op, path);
                    });
                    try {
                        recorded = history.Record(c.run) == Recorded::New;
                    } catch (const Error& e) {
                        cause = e.what();
                        EXPECT_EQ(e.InSection(), Section::History);
                    }
                    platform::SetFaultHook(nullptr);
                }
                done = !fail->fired;
                SCOPED_TRACE(cause);
                EXPECT_EQ(recorded, !fail->fired) << "a fault that fired ended in success";
                // No journal is left hot (as one was after a fault at its removal): a
                // reader that may not roll it back reads the history as the run left it.
                EXPECT_FALSE(test::Exists("h.db-journal"));
                try {
                    EXPECT_EQ(History::OpenToRead("h.db", options).Span().runs,
                              SumsOf(recorded ? with_run : c.earlier).runs);
                } catch (const Error& e) {
                    ADD_FAILURE() << "a reader is locked out: " << e.what();
                }
                History::Open("h.db",
                              options);  // as the next run does: a journal left is rolled back
                EXPECT_EQ(SumsOf("h.db"), SumsOf(recorded ? with_run : c.earlier));
                if (!recorded) {
                    EXPECT_EQ(History::Open("h.db", options).Record(c.run), Recorded::New)
                        << "no recovery";
                    EXPECT_EQ(SumsOf("h.db"), SumsOf(with_run));
                }
                ASSERT_LT(nth, 1000) << "the sweep does not end";
            }
            EXPECT_GT(nth, 20);  // the sweep went through the recording's operations
        }
    }
}

// The system's lock calls fail (EIO from fcntl, as strace injects it) one at a time, a new
// run and a repeat alike: a recording that fails is not in the history and says "cannot
// record"; one whose lock release fails after the commit is recorded, exits 0 and says
// that it is. Before, the second case said "cannot record" with status 28 for a run the
// history held. Skipped without strace.
TEST(HistoryRecord, AFailingLockCallLeavesTheRunRecordedOrNotAsTheRecordingSays) {
    if (test::RunProgram("strace", {"-V"}, ".").status != 0) GTEST_SKIP() << "no strace";
    for (std::uint32_t seed : {2u, 1u}) {  // a new run, then a repeat of the first
        SCOPED_TRACE(seed == 1 ? "a repeat" : "a new run");
        test::ScratchDirectory dir;
        auto record = [&](std::vector<std::string> strace) {
            strace.insert(strace.end(), {"-f", "-qq", "-e", "trace=fcntl", HISTORY_RECORD_BINARY,
                                         "h.db", "2026-12-02 03:00", std::to_string(seed)});
            return test::RunProgram("strace", strace, dir.Path(), {"ASAN_OPTIONS=detect_leaks=0"});
        };
        History::Open("h.db").Record(SampleRun("2026-12-01 03:00", 1));
        const std::string before = test::ReadBytes("h.db");
        auto whole = record({"-o", "calls"});
        ASSERT_EQ(whole.status, 0) << whole.err;
        const test::HistorySums recorded = SumsOf("h.db");
        std::string calls = test::ReadBytes("calls");
        long count = 0;
        for (std::size_t at = 0; (at = calls.find("fcntl(", at)) != std::string::npos; ++at)
            ++count;
        ASSERT_GT(count, 10);
        int told = 0;
        for (long n = 1; n <= count; ++n) {
            SCOPED_TRACE("fcntl call " + std::to_string(n));
            test::WriteBytes("h.db", before);
            auto r = record(
                {"-o", "/dev/null", "-e", "inject=fcntl:error=EIO:when=" + std::to_string(n)});
            EXPECT_FALSE(test::Exists("h.db-journal")) << "a journal is left hot";
            test::HistorySums now = SumsOf("h.db");
            if (r.status == 0) {
                EXPECT_EQ(now, recorded) << r.err;
                told += r.err.find(
                            "the run is recorded, but SQLite failed after its commit: "
                            "Input/output error") != std::string::npos;
            } else {
                EXPECT_EQ(r.status, 28);
                EXPECT_EQ(test::ReadBytes("h.db"), before) << r.err;
                EXPECT_EQ(r.err.find("the run is recorded"), std::string::npos) << r.err;
            }
        }
        EXPECT_GT(told, 0) << "no lock release after the commit failed";
    }
}

TEST(HistoryRecord, AFailureAtAnyFileOperationOfANewHistoryLeavesNoHalfSchema) {
    test::UseSqliteFaultLayer();
    test::ScratchDirectory dir;
    long nth = 1;
    for (bool done = false; !done; ++nth) {
        fs::remove("h.db");
        test::FaultedOpen open = test::OpenWithFaultAt("h.db", nth);
        done = !open.fired;
        SCOPED_TRACE("file operation " + std::to_string(nth));
        EXPECT_EQ(open.section, Section::History);
        EXPECT_EQ(open.opened, !open.fired);
        // A failed creation leaves no file (before, an empty one was left), and no journal.
        if (!open.opened) {
            EXPECT_FALSE(test::Exists("h.db"));
            EXPECT_FALSE(test::Exists("h.db-journal"));
        }
        History history = History::Open("h.db");
        history.Record(SampleRun("2026-12-05 03:00", 4));
        EXPECT_EQ(SumsOf("h.db"), SumsOf({SampleRun("", 4)}));
        ASSERT_LT(nth, 1000);
    }
}

}  // namespace
}  // namespace marfin
