// marfin --check: what the boxes will hold and every warning with its fix, the section a
// run would stop in as its exit status, and not a byte changed anywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "history/database.h"
#include "history/history_fixture.h"
#include "platform/clock.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::ScratchDirectory;
using test::WriteBytes;

// A check must leave every file and directory exactly as it found it: its bytes, mode and
// modification time.
using test::Snapshot;
using enum test::SnapshotDetail;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Check, TheExampleBbsNamesTheMailNoBoxShowsAndChangesNothing) {
    ScratchDirectory dir;
    fs::copy(test::SourcePath("example"), ".", fs::copy_options::recursive);
    // The tally files of an earlier run, which a run would remove first.
    WriteBytes("ByteNet.DAT", test::TallyRecordBytes(5, "Amiga Users", 99));
    const auto before = Snapshot(dir.Path(), kModeAndTime);
    auto r = RunMarfin({"--check", "MARFIN.CFG"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(Holds(r.out,
                      "221 messages go to no box: the conferences 29 'New Users' (106), 28 "
                      "'Comments To Sysop' (73) and 30 'Trivia' (42) have an empty network "
                      "field, so their mail is tallied in '.DAT'"))
        << r.out;
    EXPECT_TRUE(
        Holds(r.out, "56 messages for names that are no conference's: 'Lost Conference' (56)"))
        << r.out;
    EXPECT_TRUE(Holds(r.out,
                      "  'ByteNet', tally file 'ByteNet.DAT': 7 of 10 conferences "
                      "receiving mail, 268 messages\n       5 Amiga Users                 33\n"))
        << r.out;
    EXPECT_TRUE(Holds(r.out, "  Total messages imported: 1049\n")) << r.out;
    EXPECT_TRUE(Holds(r.out, "\nA run would complete.\n")) << r.out;
    EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before)
        << "not a byte changed, no lock file made";
}

// A board of a few conferences in bbs/, reports in gen/, the run parameters in run.cfg.
struct Board {
    std::vector<test::Conference> conferences = {{"Chat", "Net"}, {"Main", "Local", false}};
    std::vector<std::string> lines = {test::DetailLine("Chat", 3), test::DetailLine("Main", 2)};
    std::string mconf_tail;                            // bytes after the whole records
    std::string log_end = "";                          // appended to the log as it stands
    std::string header_date = platform::SystemDate();  // in the log's "Started" line
    std::string conference_directory = "bbs/";

    void Write() const {
        fs::create_directories("bbs");
        fs::create_directories("gen");
        WriteBytes(conference_directory + "MCONF.DAT",
                   test::ConferenceFile(conferences) + mconf_tail);
        WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Check BBS"));
        std::string log = test::ImportLog(lines);
        log.replace(log.find("\r\n") + 2, 0, "Started " + header_date + " 03:00:12");
        WriteBytes("bbs/IMPORT.LOG", log + log_end);
        WriteBytes("run.cfg", test::RunParametersFile(conference_directory, "bbs/",
                                                      "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    }
};

TEST(Check, WarnsOfWhatARunWouldNotShowOrShowTwice) {
    struct Case {
        const char* name;
        void (*arrange)(Board&);
        const char* warning;
    } cases[] = {
        {"a name in two networks",
         [](Board& b) {
             b.conferences.push_back({"Chat", "Other"});
             b.lines.push_back(test::DetailLine("Chat", 4));
         },
         "'Chat' is a conference of 'Net' and 'Other': its 7 messages count in each box, and 2 "
         "times in the total"},
        {"long names cut alike",
         [](Board& b) {
             b.conferences.push_back({"Sailing Stories With A Long Tail", "Net"});
             b.conferences.push_back({"Sailing Stories With A Lot Of Wind", "Net"});
         },
         "all show as 'Sailing Stories With A Lo', their first 25 characters, in tally file "
         "'Net.DAT'"},
        {"LOCAL beside Local",
         [](Board& b) {
             b.conferences.push_back({"Tea", "LOCAL", false});
             b.lines.push_back(test::DetailLine("Tea", 5));
         },
         "5 messages go to no box: the conference 3 'Tea' (5) has the network field 'LOCAL' "
         "('LOCAL' is spelled differently from the network 'Local')"},
        {"an incomplete last record",
         [](Board& b) {
             b.mconf_tail = test::ConferenceFile({{"Cut Off", "Net"}}).substr(0, 100);
             b.lines.push_back(test::DetailLine("Cut Off", 83));
         },
         "MCONF.DAT ends in 100 bytes of an incomplete record, which are never read: the "
         "conference 'Cut Off' written there is left out"},
        {"a last line without its line end",
         [](Board& b) { b.log_end = test::DetailLine("Chat", 1); },
         "the import log's last line has no line end: is the import still writing it?"},
        {"an old import log", [](Board& b) { b.header_date = "01-02-2003"; },
         "' says it was made on 01-02-2003, "},
        {"the tally directory of MCONF.DAT", [](Board& b) { b.conference_directory = ""; },
         "the tally directory, the current one, holds the conference configuration"},
    };
    {
        ScratchDirectory dir;
        Board().Write();
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(Holds(r.out, "Warnings:")) << "a board without surprises:\n" << r.out;
    }
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Board board;
        c.arrange(board);
        board.Write();
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_TRUE(Holds(r.out, c.warning)) << c.name << ":\n" << r.out;
        EXPECT_TRUE(Holds(r.out, "    Fix: ")) << c.name;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name;
    }
}

// The log's age comes from the first date written mm-dd-yyyy in its six header lines; a
// log without one is said to have none, so that a sysop knows its age went unchecked.
TEST(Check, TheLogsAgeIsTheFirstDateOfItsHeaderLines) {
    const std::string none =
        "  header date        none of the form mm-dd-yyyy in its 6 header "
        "lines: the log's age is not checked\n";
    const std::string old = "' says it was made on 01-02-2003, ";
    struct Case {
        const char* name;
        std::string started;  // the date in the "Started" line
        std::string detail;   // a conference whose name is in the first detail line
        bool dated, warned;
    } cases[] = {
        {"today's date", platform::SystemDate(), "Chat", true, false},
        {"an old date", "01-02-2003", "Chat", true, true},
        {"year first", "2003-01-02", "Chat", false, false},
        {"one digit of the month", "1-02-2003", "Chat", false, false},
        {"a date after a digit", "101-02-2003", "Chat", false, false},
        {"no date of the calendar", "02-30-2003", "Chat", false, false},
        {"a date only in the first detail line", "", "Chat 01-02-2003", false, false},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Board board;
        board.header_date = c.started;
        board.conferences.push_back({c.detail, "Net"});
        board.lines.insert(board.lines.begin(), test::DetailLine(c.detail, 1));
        board.Write();
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        // The line comes right after the import log's.
        EXPECT_EQ(Holds(r.out, " messages\n" + none), !c.dated) << c.name << ":\n" << r.out;
        EXPECT_EQ(Holds(r.out, old), c.warned) << c.name << ":\n" << r.out;
    }
}

TEST(Check, ExitsWithTheSectionARunWouldStopIn) {
    const int nobody = 65534;
    struct Case {
        const char* name;
        void (*arrange)();
        int uid;
        int status;
        const char* cause;
    } cases[] = {
        {"no import log", [] { fs::remove("bbs/IMPORT.LOG"); }, -1, 6, "cannot open import log"},
        {"no report directory", [] { fs::remove("gen"); }, -1, 22, "cannot create plain report"},
        {"a network named MCONF",
         [] {
             WriteBytes("MCONF.DAT", "");
             WriteBytes("run.cfg",
                        test::RunParametersFile("", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
             WriteBytes("MCONF.DAT", test::ConferenceFile({{"Chat", "MCONF"}}));
         },
         -1, 5, "which is the conference configuration"},
        {"a write-protected colour report",
         [] {
             WriteBytes("gen/NEWMAIL.ANS", "old");
             fs::permissions("gen/NEWMAIL.ANS", fs::perms(0444));
         },
         -1, 25, "it is write-protected"},
        {"a tally directory this user may not write", [] { fs::permissions(".", fs::perms(0755)); },
         nobody, 5, "cannot open lock file 'marfin.lock': Permission denied"},
    };
    for (const Case& c : cases) {
        if (c.uid >= 0 && ::geteuid() != 0) continue;
        ScratchDirectory dir;
        Board().Write();
        if (c.uid >= 0) {
            fs::permissions(dir.Path(), fs::perms(0777));
            for (const char* d : {"bbs", "gen"}) fs::permissions(d, fs::perms(0777));
        }
        c.arrange();
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path(), {}, c.uid);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_TRUE(Holds(r.err, c.cause)) << c.name << ": " << r.err;
        EXPECT_TRUE(Holds(r.out, "A run would stop in section " + std::to_string(c.status) + ": "))
            << c.name << ":\n"
            << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name;
    }
}

TEST(Check, WithAHistoryTellsWhatItHoldsAndOfALogRecordedAlready) {
    ScratchDirectory dir;
    Board().Write();
    {
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, "  history            'mail.db': no run recorded yet\n")) << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << "the history is not created";
    }
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    {
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, "'mail.db': 1 run recorded, the newest on ")) << r.out;
        EXPECT_TRUE(Holds(r.out,
                          "the import log 'bbs/IMPORT.LOG' is one the history 'mail.db' "
                          "has recorded already, in the run of "))
            << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << "the history unchanged";
    }
    {
        // A recording cut short leaves a hot journal, which only a writer may roll back: the
        // check cannot read the history, but a run would not stop on it.
        {
            history::Database writer("mail.db", SQLITE_OPEN_READWRITE);
            // Enough pages for a cache of one to spill: the journal is synced, so hot.
            writer.Execute(
                "PRAGMA cache_size = 1; BEGIN IMMEDIATE; CREATE TABLE filler (x); "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                "INSERT INTO filler SELECT randomblob(1000) FROM n;");
            fs::copy_file("mail.db", "cut.db");
            fs::copy_file("mail.db-journal", "cut.db-journal");
            writer.Execute("ROLLBACK");
        }
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "cut.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, "'cut.db' holds a recording that was cut short")) << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before);
        EXPECT_EQ(RunMarfin({"--history", "cut.db", "run.cfg"}, dir.Path()).status, 0);
        EXPECT_FALSE(fs::exists("cut.db-journal")) << "the run rolled it back";
        fs::remove("cut.db");
    }
    {
        // A new import: nothing to warn of.
        Board board;
        board.lines.push_back(test::DetailLine("Chat", 1));
        board.Write();
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(Holds(r.out, "Warnings:")) << r.out;
    }
}

// A log whose detail lines a recorded import had under another header is the same import
// written again: the check says so, where a run would record it as new; a log of the same
// bytes is the repeat it is, and one line more a new import.
TEST(Check, WarnsOfALogWhoseDetailLinesARecordedImportHadUnderAnotherHeader) {
    ScratchDirectory dir;
    Board recorded;
    recorded.header_date = "12-22-2026";
    recorded.Write();
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    const std::string stamp = test::Rows("mail.db", "SELECT stamp FROM runs")[0];
    const std::string again =
        "the import log 'bbs/IMPORT.LOG' has the detail lines of the import that the history "
        "'mail.db' recorded in the run of " +
        stamp + ", under another header";
    struct Case {
        const char* name;
        void (*arrange)(Board&);
        bool written_again, recorded_already;
    } cases[] = {
        {"the same bytes", [](Board& b) { b.header_date = "12-22-2026"; }, false, true},
        {"another date in the header", [](Board& b) { b.header_date = "12-23-2026"; }, true, false},
        {"one detail line more",
         [](Board& b) {
             b.header_date = "12-23-2026";
             b.lines.push_back(test::DetailLine("Chat", 1));
         },
         false, false},
    };
    for (const Case& c : cases) {
        Board board;
        c.arrange(board);
        board.Write();
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(Holds(r.out, again), c.written_again) << c.name << ":\n" << r.out;
        EXPECT_EQ(Holds(r.out, "has recorded already"), c.recorded_already) << c.name;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name;
    }
    // Logs without detail lines share them, empty, with every such import: not told.
    Board empty;
    empty.lines.clear();
    empty.header_date = "12-24-2026";
    empty.Write();
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    empty.header_date = "12-25-2026";
    empty.Write();
    auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Holds(r.out, "under another header")) << r.out;
}

}  // namespace
}  // namespace marfin
