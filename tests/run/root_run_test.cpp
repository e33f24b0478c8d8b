// A run as root writes only where no other user can write: a tally directory, a report's,
// the metrics file's or the history's directory that another user owns or may write, or
// a directory on the way to one that another user could change, stops the run before
// section 5 removes anything, in that file's section, with a cause that names the
// directory, its owner and how to run as that user; marfin --check stops in the same
// section with the same cause; marfin-view refuses its page and bulletins there.
//
// The other user is a throwaway uid that owns the directories the test (as root) gives
// it; it runs nothing itself: what it could do there is what the rule is about.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

constexpr int kOther = 4321;

// A board whose tally directory is board/tally, the current directory of the runs, with
// the reports in board/gen and the last run's tally file.
void WriteBoard() {
    WriteBytes("board/bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
    WriteBytes("board/bbs/SYSDAT1.DAT", test::SystemFile("Root's BBS"));
    WriteBytes("board/bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 4)}));
    WriteBytes(
        "board/tally/run.cfg",
        test::RunParametersFile("../bbs/", "../bbs/", "../bbs/IMPORT.LOG", "../gen/NEWMAIL"));
    WriteBytes("board/tally/Net.DAT", test::TallyRecordBytes(1, "Chat", 99));
    WriteBytes("board/gen/NEWMAIL.BBS", "last week's report");
    for (const char* dir : {"board", "board/bbs", "board/tally", "board/gen"}) {
        fs::permissions(dir, fs::perms(0755));
    }
}

void Give(const char* path, fs::perms mode, int owner = 0, int group = 0) {
    fs::create_directories(path);
    ASSERT_EQ(::chown(path, static_cast<uid_t>(owner), static_cast<gid_t>(group)), 0) << path;
    fs::permissions(path, mode);
}

TEST(RootRun, WritesOnlyWhereNoOtherUserCanWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "the rule is root's; needs root to make the directories";
    const std::string root_only =
        ", and marfin running as root writes only where no other user can write: ";
    const std::string as_other = "run it as user 4321: User=4321 in its systemd unit";
    const std::string note =
        " (line 4 of the run parameters names the report base '../gen/NEWMAIL')";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> options;
        int status;
        std::string cause;  // {board} stands for the board's absolute name
    } cases[] = {
        {"the tally directory is another user's",
         [] { Give("board/tally", fs::perms(0755), kOther); },
         {},
         5,
         "cannot use the tally directory '{board}/tally': it is user 4321's" + root_only +
             as_other},
        {"the tally directory is written by a group that is not root's",
         [] { Give("board/tally", fs::perms(0775), 0, kOther); },
         {},
         5,
         "cannot use the tally directory '{board}/tally': it can be written by the users of "
         "group 4321 (mode 0775)" +
             root_only +
             "take the group's write permission away (chmod g-w), or run it as a user of that "
             "group"},
        {"the tally directory is sticky, and anyone may write it",
         [] { Give("board/tally", fs::perms(01777)); },
         {},
         5,
         "cannot use the tally directory '{board}/tally': it can be written by every user "
         "(mode 1777)" +
             root_only +
             "take the others' write permission away (chmod o-w), or use a directory that "
             "only root can write"},
        {"a directory on the way to the tally directory is another user's",
         [] { Give("board", fs::perms(0755), kOther); },
         {},
         22,
         "cannot write plain report '../gen/NEWMAIL.BBS': the directory '{board}' on its way is "
         "user 4321's, who could put something else in the place of '{board}/tally'" +
             root_only + as_other + note},
        {"the reports' directory is another user's",
         [] { Give("board/gen", fs::perms(0755), kOther); },
         {},
         22,
         "cannot write plain report '../gen/NEWMAIL.BBS': its directory '../gen' is user 4321's" +
             root_only + as_other + note},
        {"another user could replace the reports' directory by a link",
         [] {
             Give("board/site", fs::perms(0755), kOther);
             Give("board/vault", fs::perms(0700));
             fs::create_directory_symlink("../vault", "board/site/gen");
             WriteBytes("board/tally/run.cfg",
                        test::RunParametersFile("../bbs/", "../bbs/", "../bbs/IMPORT.LOG",
                                                "../site/gen/NEWMAIL"));
         },
         {},
         22,
         "cannot write plain report '../site/gen/NEWMAIL.BBS': the directory '../site' on its "
         "way is user 4321's, who could put something else in the place of '../site/gen'" +
             root_only + as_other +
             " (line 4 of the run parameters names the report base '../site/gen/NEWMAIL')"},
        {"the colour report leads into another user's directory",
         [] {
             Give("board/other", fs::perms(0755), kOther);
             fs::create_symlink("../other/NEWMAIL.ANS", "board/gen/NEWMAIL.ANS");
         },
         {},
         25,
         "cannot write colour report '../gen/NEWMAIL.ANS': its directory '../gen/../other' is "
         "user 4321's" +
             root_only + as_other + note},
        {"the metrics file's directory is world-writable",
         [] { Give("board/prom", fs::perms(0777)); },
         {"--metrics", "../prom/marfin.prom"},
         29,
         "cannot write metrics file '../prom/marfin.prom': its directory '../prom' can be "
         "written by every user (mode 0777)" +
             root_only +
             "take the others' write permission away (chmod o-w), or use a directory that "
             "only root can write"},
        {"the history's directory is another user's",
         [] { Give("board/data", fs::perms(0755), kOther); },
         {"--history", "../data/mail.db"},
         28,
         "cannot use history '../data/mail.db': its directory '../data' is user 4321's, and "
         "SQLite would play back, follow or wait on a file that another user puts beside the "
         "history: " +
             as_other},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard();
        c.arrange();
        const std::string board = (dir.Path() / "board").string();
        std::string cause = c.cause;
        for (std::size_t at; (at = cause.find("{board}")) != std::string::npos;)
            cause.replace(at, 7, board);
        const auto before = test::Snapshot("board", test::SnapshotDetail::kModeAndTime);
        std::vector<std::string> args = c.options;
        args.push_back("run.cfg");
        auto r = RunMarfin(args, "board/tally");
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "marfin: " + cause + "\n") << c.name;
        EXPECT_EQ(test::Snapshot("board", test::SnapshotDetail::kModeAndTime), before)
            << c.name << ": nothing may change, the last run's tally file least of all";
        args.insert(args.begin(), "--check");
        auto check = RunMarfin(args, "board/tally");
        EXPECT_EQ(check.status, c.status) << c.name;
        EXPECT_EQ(check.err, r.err) << c.name << ": the check's cause is the run's";
    }
}

// Root's own directories on a way through a sticky directory anyone may write (/tmp),
// where only root may rename them: the run completes as it always did.
TEST(RootRun, RootsOwnDirectoriesBelowAStickyOneServeAsBefore) {
    if (::geteuid() != 0) GTEST_SKIP() << "the rule is root's";
    test::ScratchDirectory dir;
    Give("tmp", fs::perms(01777));
    fs::create_directories("tmp/mine");
    fs::current_path("tmp/mine");
    WriteBoard();
    auto r = RunMarfin({"--metrics", "../../../prom.txt", "run.cfg"}, "board/tally");
    EXPECT_EQ(r.status, 29) << "the metrics file lies in the sticky directory itself: " << r.err;
    EXPECT_EQ(test::Listing("board/gen"), "NEWMAIL.BBS") << "refused before anything is written";
    auto complete = RunMarfin({"--history", "mail.db", "run.cfg"}, "board/tally");
    EXPECT_EQ(complete.status, 0) << complete.err;
    EXPECT_NE(ReadBytes("board/gen/NEWMAIL.BBS").find("Root's BBS"), std::string::npos);
    fs::current_path(dir.Path());
}

// marfin-view as root: a page or bulletins in another user's directory are refused (exit
// status 1) with nothing written; in root's own they are written.
TEST(RootRun, MarfinViewWritesOnlyWhereNoOtherUserCanWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "the rule is root's";
    test::ScratchDirectory dir;
    WriteBoard();
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, "board/tally").status, 0);
    Give("www", fs::perms(0755), kOther);
    Give("own", fs::perms(0755));
    struct Case {
        std::vector<std::string> args;
        std::string cause;  // "" when written
    } cases[] = {
        {{"--html", "board/gen/NEWMAIL.ANS", "-o", "www/index.html"},
         "marfin-view: cannot write web page 'www/index.html': its directory 'www' is user "
         "4321's, and marfin running as root writes only where no other user can write: run "
         "it as user 4321: User=4321 in its systemd unit\n"},
        {{"--history", "board/tally/mail.db", "--period", "week", "-o", "www/WEEKLY"},
         "marfin-view: cannot write weekly plain bulletin 'www/WEEKLY.BBS': its directory 'www' "
         "is user 4321's, and marfin running as root writes only where no other user can "
         "write: run it as user 4321: User=4321 in its systemd unit\n"},
        {{"--html", "board/gen/NEWMAIL.ANS", "-o", "own/index.html"}, ""},
        {{"--history", "board/tally/mail.db", "--period", "week", "-o", "own/WEEKLY"}, ""},
    };
    for (const Case& c : cases) {
        auto r = test::RunProgram(MARFIN_VIEW_BINARY, c.args, dir.Path());
        EXPECT_EQ(r.status, c.cause.empty() ? 0 : 1) << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.err, c.cause) << c.args.back();
    }
    EXPECT_EQ(test::Listing("www"), "") << "nothing written in another user's directory";
    EXPECT_EQ(test::Listing("own"), "WEEKLY.ANS WEEKLY.BBS index.html");
}

}  // namespace
}  // namespace marfin
