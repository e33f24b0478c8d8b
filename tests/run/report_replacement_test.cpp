// Whole runs replacing reports the way the BBS can still read them: a write-protected
// report, or a report directory where the run's user may not put a new report in the old
// one's place, stops the run in its section with nothing written; a report with other hard
// links is rewritten in place and is the old one after any failure; a symbolic link is
// followed only where that grants its owner nothing; and files other users put under
// temporary names never stop a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/file_identity.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/marfin_in_process.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

constexpr int kNobody = 65534;
constexpr char kNote[] = " (line 4 of the run parameters names the report base 'gen/NEWMAIL')";

// A board, bbs/ for its files and gen/ for the reports, that every user may run where
// shared (root writes only where no other user can write).
void WriteBoard(const fs::path& dir, bool shared) {
    fs::permissions(dir, fs::perms(shared ? 0777 : 0755));
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Shared BBS"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 4)}));
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    fs::create_directories("gen");
}

struct stat Stat(const char* path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path, &st), 0) << path;
    return st;
}

TEST(ReportReplacement, AWriteProtectedReportStopsTheRunInItsSection) {
    struct Case {
        const char* report;
        int status;
    } cases[] = {{"gen/NEWMAIL.BBS", 22}, {"gen/NEWMAIL.ANS", 25}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard(dir.Path(), false);
        WriteBytes(c.report, "the sysop's own bulletin");
        fs::permissions(c.report, fs::perms(0444));
        auto r = RunMarfin({"run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, c.status) << c.report;
        EXPECT_EQ(r.err, "marfin: cannot replace " +
                             std::string(c.status == 22 ? "plain" : "colour") + " report '" +
                             c.report +
                             "': it is write-protected (no write permission for anyone)\n");
        EXPECT_EQ(ReadBytes(c.report), "the sysop's own bulletin");
        if (c.status == 22) {
            EXPECT_FALSE(test::Exists("gen/NEWMAIL.ANS")) << "no colour report after a stop";
        } else {
            EXPECT_NE(ReadBytes("gen/NEWMAIL.BBS").find("Shared BBS"), std::string::npos)
                << "the plain report is written first";
        }
    }
}

// Where no new report can be made beside the old one (a directory the user may not write)
// or put in its place (another user's report in a sticky directory), the run stops in the
// report's section, and neither report is touched: no report is ever rewritten in place
// just because the directory refuses.
TEST(ReportReplacement, ADirectoryThatRefusesTheReplacementStopsTheRunInItsSection) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const std::string nobody = platform::UserName(kNobody);
    struct Case {
        const char* name;
        fs::perms directory;
        fs::perms reports;
        bool plain_is_nobodys;
        int status;
        std::string cause;
    } cases[] = {
        {"sticky directory", fs::perms(01777), fs::perms(0666), false, 22,
         "cannot replace plain report 'gen/NEWMAIL.BBS': it is user 0 (root)'s, in the sticky "
         "directory 'gen', where " +
             nobody + " may not replace it"},
        {"sticky directory, the plain report the run's user's own", fs::perms(01777),
         fs::perms(0666), true, 25,
         "cannot replace colour report 'gen/NEWMAIL.ANS': it is user 0 (root)'s, in the sticky "
         "directory 'gen', where " +
             nobody + " may not replace it"},
        {"directory not writable", fs::perms(0555), fs::perms(0666), false, 22,
         "cannot replace plain report 'gen/NEWMAIL.BBS': " + nobody +
             " may not write in its directory 'gen', where the new plain report is made before "
             "it takes the old one's place"},
        {"directory not writable, nor the report", fs::perms(0555), fs::perms(0644), false, 22,
         "cannot replace plain report 'gen/NEWMAIL.BBS': " + nobody +
             " may not write in its directory 'gen', where the new plain report is made before "
             "it takes the old one's place"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard(dir.Path(), true);
        const std::string old_text = "last week's report";
        for (const char* report : {"gen/NEWMAIL.BBS", "gen/NEWMAIL.ANS"}) {
            WriteBytes(report, old_text);
            fs::permissions(report, c.reports);
        }
        if (c.plain_is_nobodys) {
            ASSERT_EQ(::chown("gen/NEWMAIL.BBS", kNobody, kNobody), 0);
        }
        struct stat before = Stat("gen/NEWMAIL.ANS");
        fs::permissions("gen", c.directory);
        auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, kNobody);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, "marfin: " + c.cause + kNote + "\n") << c.name;
        std::string plain = ReadBytes("gen/NEWMAIL.BBS");
        EXPECT_EQ(plain.find("Shared BBS") != std::string::npos, c.status == 25) << c.name;
        EXPECT_EQ(ReadBytes("gen/NEWMAIL.ANS"), old_text) << c.name;
        EXPECT_EQ(Stat("gen/NEWMAIL.ANS").st_mtime, before.st_mtime) << c.name << ": untouched";
        EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS") << c.name;
    }
}

TEST(ReportReplacement, AReportWithOtherHardLinksIsRewrittenInPlaceKeepingItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    test::ScratchDirectory dir;
    WriteBoard(dir.Path(), true);
    for (const char* report : {"gen/NEWMAIL.BBS", "gen/NEWMAIL.ANS"}) {
        WriteBytes(report, "last week's report, longer than a short new one would be");
        fs::permissions(report, fs::perms(0666));
    }
    fs::create_hard_link("gen/NEWMAIL.BBS", "gen/BULLETIN.BBS");
    fs::create_hard_link("gen/NEWMAIL.ANS", "gen/BULLETIN.ANS");
    struct stat before = Stat("gen/NEWMAIL.BBS");
    fs::permissions("gen", fs::perms(0555));  // no new file is needed beside it
    auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, kNobody);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat after = Stat("gen/NEWMAIL.BBS");
    EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";
    EXPECT_EQ(after.st_uid, 0u);
    std::string plain = ReadBytes("gen/NEWMAIL.BBS");
    EXPECT_NE(plain.find("Shared BBS"), std::string::npos);
    EXPECT_EQ(plain.substr(plain.size() - 9), "@PAUSE@\r\n") << "no old tail";
    EXPECT_EQ(ReadBytes("gen/BULLETIN.BBS"), plain);
    EXPECT_EQ(test::WithoutColour(ReadBytes("gen/BULLETIN.ANS")), plain);
    EXPECT_EQ(test::Listing("gen"), "BULLETIN.ANS BULLETIN.BBS NEWMAIL.ANS NEWMAIL.BBS");
}

// Another user who puts files under the temporary names earlier versions used for the two
// reports (fixed names, ~MF and the hash of the report's name) into a sticky report
// directory, or under any other names of that shape, stops no run: the names are random.
TEST(ReportReplacement, FilesOfAnotherUserUnderTemporaryNamesStopNoRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    test::ScratchDirectory dir;
    WriteBoard(dir.Path(), true);
    fs::permissions("gen", fs::perms(01777));
    for (const char* report : {"gen/NEWMAIL.BBS", "gen/NEWMAIL.ANS"}) {
        WriteBytes(report, "last week's report");
        ASSERT_EQ(::chown(report, kNobody, kNobody), 0);
    }
    for (const char* blocking : {"gen/~MF9B901", "gen/~MFDAF68", "gen/~MF00000"}) {
        WriteBytes(blocking, "in the way");
        ASSERT_EQ(::chown(blocking, 4321, 4321), 0);
    }
    auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, kNobody);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadBytes("gen/NEWMAIL.BBS").find("Shared BBS"), std::string::npos);
    EXPECT_NE(ReadBytes("gen/NEWMAIL.ANS").find("Shared BBS"), std::string::npos);
    EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS ~MF00000 ~MF9B901 ~MFDAF68");
    EXPECT_EQ(ReadBytes("gen/~MF9B901"), "in the way");
}

// A symbolic link as the plain report, made by the run's user or by another, to a file of
// the run's user, of the link's owner, of a third user or to no file, in a plain report
// directory or a sticky one that anyone may write to, for runs by root and by another
// user. Another user's link is followed only to that user's own file, never to create
// one, and in a sticky directory only when the directory is that user's too; root's links
// grant nothing root lacks and are followed. Root writes only where no other user can
// write: another user's link in a sticky directory, or in a directory of that user's, is
// something that user could replace, and is refused as such.
TEST(ReportReplacement, ASymbolicLinkIsFollowedOnlyWhereItGrantsItsOwnerNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
    enum Who { RunUser, LinkOwner, Other, Third, NoFile, Root };
    enum Directory { Plain, Sticky, StickyOfLinkOwner };
    enum Outcome { Followed, NotItsFile, CreatesAFile, StickyRefuses, OthersMayReplaceIt };
    constexpr uid_t kOther = 5678, kThird = 6789;
    struct Case {
        uid_t run_user;
        Who link;
        Who target;
        Directory directory;
        Outcome outcome;
    } cases[] = {
        // The run's own links: followed wherever they lead.
        {0, RunUser, RunUser, Plain, Followed},
        {0, RunUser, Other, Plain, Followed},
        {0, RunUser, NoFile, Plain, Followed},
        {0, RunUser, RunUser, Sticky, Followed},
        {0, RunUser, Other, Sticky, Followed},
        {0, RunUser, NoFile, Sticky, Followed},
        {4321, RunUser, RunUser, Plain, Followed},
        {4321, RunUser, Other, Plain, Followed},
        {4321, RunUser, NoFile, Plain, Followed},
        {4321, RunUser, RunUser, Sticky, Followed},
        {4321, RunUser, Other, Sticky, Followed},
        {4321, RunUser, NoFile, Sticky, Followed},
        // Another user's links: only to that user's own file.
        {0, Other, LinkOwner, Plain, Followed},
        {0, Other, RunUser, Plain, NotItsFile},
        {0, Other, Third, Plain, NotItsFile},
        {0, Other, NoFile, Plain, CreatesAFile},
        {4321, Other, LinkOwner, Plain, Followed},
        {4321, Other, RunUser, Plain, NotItsFile},
        {4321, Other, Third, Plain, NotItsFile},
        {4321, Other, NoFile, Plain, CreatesAFile},
        // ... and in a sticky directory only where the directory is theirs as well.
        {4321, Other, LinkOwner, Sticky, StickyRefuses},
        {4321, Other, RunUser, Sticky, StickyRefuses},
        {4321, Other, LinkOwner, StickyOfLinkOwner, Followed},
        {4321, Other, Third, StickyOfLinkOwner, NotItsFile},
        // As root, not at all there: that user could replace the link.
        {0, Other, LinkOwner, Sticky, OthersMayReplaceIt},
        {0, Other, RunUser, Sticky, OthersMayReplaceIt},
        {0, Other, NoFile, Sticky, OthersMayReplaceIt},
        {0, Other, LinkOwner, StickyOfLinkOwner, OthersMayReplaceIt},
        {0, Other, RunUser, StickyOfLinkOwner, OthersMayReplaceIt},
        {0, Other, NoFile, StickyOfLinkOwner, OthersMayReplaceIt},
        // Root's links grant nothing root lacks: a sysop's link for the BBS user's run.
        {4321, Root, RunUser, Plain, Followed},
        {4321, Root, Other, Plain, Followed},
        {4321, Root, NoFile, Plain, Followed},
        {4321, Root, RunUser, Sticky, Followed},
    };
    const char* const kDirectoryNames[] = {"plain", "sticky", "sticky, the link owner's"};
    for (const Case& c : cases) {
        uid_t link_owner = c.link == RunUser ? c.run_user : c.link == Root ? 0 : kOther;
        uid_t target_owner = c.target == RunUser     ? c.run_user
                             : c.target == LinkOwner ? link_owner
                             : c.target == Other     ? kOther
                                                     : kThird;
        std::string name = "run by " + std::to_string(c.run_user) + ", link of " +
                           std::to_string(link_owner) + " to " +
                           (c.target == NoFile ? "no file" : std::to_string(target_owner)) +
                           "'s, " + kDirectoryNames[c.directory] + " directory";
        test::ScratchDirectory dir;
        bool as_root = c.run_user == 0;
        WriteBoard(dir.Path(), !as_root);
        fs::create_directories("real");
        fs::permissions("real", fs::perms(as_root ? 0755 : 0777));
        if (c.target != NoFile) {
            WriteBytes("real/REPORT.BBS", "the file the link names");
            fs::permissions("real/REPORT.BBS", fs::perms(0666));
            ASSERT_EQ(::chown("real/REPORT.BBS", target_owner, target_owner), 0);
        }
        fs::create_symlink("../real/REPORT.BBS", "gen/NEWMAIL.BBS");
        ASSERT_EQ(::lchown("gen/NEWMAIL.BBS", link_owner, link_owner), 0);
        // The colour report goes beside the plain one, by a link of the run's user.
        fs::create_symlink("../real/REPORT.ANS", "gen/NEWMAIL.ANS");
        ASSERT_EQ(::lchown("gen/NEWMAIL.ANS", c.run_user, c.run_user), 0);
        uid_t directory_owner = c.directory == StickyOfLinkOwner ? link_owner
                                : c.directory == Sticky          ? 0
                                                                 : c.run_user;
        ASSERT_EQ(::chown("gen", directory_owner, directory_owner), 0);
        fs::permissions("gen", c.directory == Plain ? fs::perms(0755) : fs::perms(01777));

        auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, static_cast<int>(c.run_user));
        std::string whose = "marfin: cannot follow symbolic link 'gen/NEWMAIL.BBS': " +
                            platform::UserName(link_owner) + "'s link to '../real/REPORT.BBS', ";
        const std::string root_writes =
            ", and marfin running as root writes only where no other user can write: run it "
            "as user 5678: User=5678 in its systemd unit";
        std::string cause =
            c.outcome == NotItsFile
                ? whose + "a file of " + platform::UserName(target_owner) +
                      "; another user's link is followed only to that user's own file"
            : c.outcome == CreatesAFile
                ? whose +
                      "where no file is; another user's link is never followed to create a "
                      "file"
            : c.outcome == StickyRefuses
                ? whose + "in the sticky directory 'gen' that anyone may write to, of " +
                      platform::UserName(directory_owner) +
                      "; a link there is followed only when it is the run's user's or the "
                      "directory owner's"
            : c.directory == Sticky
                ? "marfin: cannot write plain report 'gen/NEWMAIL.BBS': 'gen/NEWMAIL.BBS' is "
                  "user 5678's, in the sticky directory 'gen', so that user could put "
                  "something else in its place" +
                      root_writes
                : "marfin: cannot write plain report 'gen/NEWMAIL.BBS': the directory 'gen' on "
                  "its way is user 5678's, who could put something else in the place of "
                  "'gen/NEWMAIL.BBS'" +
                      root_writes;
        EXPECT_TRUE(fs::is_symlink("gen/NEWMAIL.BBS")) << name;
        if (c.outcome == Followed) {
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            EXPECT_NE(ReadBytes("real/REPORT.BBS").find("Shared BBS"), std::string::npos) << name;
            EXPECT_EQ(test::Listing("real"), "REPORT.ANS REPORT.BBS") << name;
        } else {
            EXPECT_EQ(r.status, 22) << name;
            EXPECT_EQ(r.err, cause + kNote + "\n") << name;
            EXPECT_EQ(test::Exists("real/REPORT.BBS") ? ReadBytes("real/REPORT.BBS") : "",
                      c.target == NoFile ? "" : "the file the link names")
                << name;
            EXPECT_EQ(test::Listing("real"), c.target == NoFile ? "" : "REPORT.BBS") << name;
            EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS")
                << name << ": nothing written";
        }
    }
}

// Every link of a chain is held to the rule: one that another user made to a file of
// the run's user stops the run, wherever it stands in the chain.
TEST(ReportReplacement, EveryLinkOfAChainIsChecked) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    constexpr uid_t kOther = 5678;
    struct Case {
        const char* name;
        uid_t first, second, file;  // owners of the report's link, the link it names, the file
        const char* refused;        // the link named in the cause, or "" when followed
    } cases[] = {
        {"the run's link to another user's link to that user's file", 0, kOther, kOther, ""},
        {"the run's link to another user's link to the run's file", 0, kOther, 0,
         "gen/./middle.BBS"},
        {"another user's link to the run's link to the run's file", kOther, 0, 0,
         "gen/NEWMAIL.BBS"},
        {"links and file all the run's", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard(dir.Path(), false);
        fs::create_directories("real");
        WriteBytes("real/REPORT.BBS", "the file the links name");
        ASSERT_EQ(::chown("real/REPORT.BBS", c.file, c.file), 0);
        fs::create_symlink("./middle.BBS", "gen/NEWMAIL.BBS");
        fs::create_symlink("../real/REPORT.BBS", "gen/middle.BBS");
        ASSERT_EQ(::lchown("gen/NEWMAIL.BBS", c.first, c.first), 0);
        ASSERT_EQ(::lchown("gen/middle.BBS", c.second, c.second), 0);
        auto r = RunMarfin({"run.cfg"}, dir.Path());
        std::string report = ReadBytes("real/REPORT.BBS");
        if (!*c.refused) {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_NE(report.find("Shared BBS"), std::string::npos) << c.name;
            continue;
        }
        bool first = std::string_view(c.refused) == "gen/NEWMAIL.BBS";
        EXPECT_EQ(r.status, 22) << c.name;
        EXPECT_EQ(r.err, "marfin: cannot follow symbolic link '" + std::string(c.refused) +
                             "': user 5678's link to '" +
                             (first ? "./middle.BBS" : "../real/REPORT.BBS") +
                             "', a file of user 0 (root); another user's link is followed only "
                             "to that user's own file" +
                             kNote + "\n")
            << c.name;
        EXPECT_EQ(report, "the file the links name") << c.name;
    }
}

// The fault sweep on the rewrite in place: both reports have other hard links, and each
// operation on the report directory fails in turn, the 1st, 2nd, ... until a run no
// longer meets it, with and without room set aside by the file system. Whatever fails,
// the run stops in the section in force, both names of each report show the old report
// or the complete new one, no other file appears, and the next run recovers.
using test::Injection;

// A run of the board in the scratch directory, under hook.
int RunInProcess(platform::FaultHook hook = nullptr) {
    return test::RunMarfinHere({"run.cfg"}, std::move(hook)).status;
}

TEST(ReportReplacement, ARewriteInPlaceKeepsTheOldReportWhateverFails) {
    const Injection injections[] = {
        {FileOp::Write, platform::kShortWrite | ENOSPC, "full disk while writing"},
        {FileOp::Reserve, ENOSPC, "full disk when the room is set aside"},
        {FileOp::Write, EIO, "write"},
        {FileOp::Read, EIO, "read"},
        {FileOp::Open, EIO, "open"},
        {FileOp::Truncate, EIO, "truncate"},
        {FileOp::Sync, EIO, "sync"},
        {FileOp::Probe, EIO, "probe"},
    };
    const std::string old_plain =
        "last week's plain report, longer than any new one would be, "
        "so that the rewrite has an old tail to cut off" +
        std::string(16384, '.');
    auto write_board = [&] {
        WriteBoard(fs::current_path(), false);
        WriteBytes("gen/NEWMAIL.BBS", old_plain);
        WriteBytes("gen/NEWMAIL.ANS", "old");  // shorter than the new one
        fs::create_hard_link("gen/NEWMAIL.BBS", "gen/BULLETIN.BBS");
        fs::create_hard_link("gen/NEWMAIL.ANS", "gen/BULLETIN.ANS");
    };
    struct Reports {
        std::string plain, colour;
        bool operator==(const Reports&) const = default;
    };
    auto current = [] {
        EXPECT_EQ(ReadBytes("gen/NEWMAIL.BBS"), ReadBytes("gen/BULLETIN.BBS"));
        EXPECT_EQ(ReadBytes("gen/NEWMAIL.ANS"), ReadBytes("gen/BULLETIN.ANS"));
        return Reports{test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS")),
                       test::WithoutDateLine(ReadBytes("gen/NEWMAIL.ANS"))};
    };
    Reports clean;
    {
        test::ScratchDirectory dir;
        write_board();
        ASSERT_EQ(RunInProcess(), 0);
        clean = current();
    }
    int faults = 0;
    for (bool reservation : {true, false}) {
        for (const Injection& injection : injections) {
            int k = 1;
            for (;; ++k) {
                test::ScratchDirectory dir;
                write_board();
                ino_t plain_inode = Stat("gen/NEWMAIL.BBS").st_ino;
                int seen = 0, section_at_fault = -1;
                int status = RunInProcess([&](FileOp op, std::string_view path) {
                    if (op == FileOp::Reserve && !reservation) return EOPNOTSUPP;
                    if (op != injection.op || path.rfind("gen", 0) != 0 || ++seen != k) return 0;
                    section_at_fault = Number(CurrentSection());
                    return injection.fault;
                });
                std::string where = std::string(injection.name) + " #" + std::to_string(k) +
                                    (reservation ? "" : ", no room set aside");
                if (section_at_fault < 0) {
                    EXPECT_EQ(status, 0) << where;
                    break;
                }
                ++faults;
                EXPECT_EQ(status, section_at_fault) << where;
                Reports now = current();
                bool old_plain_kept = now.plain == old_plain, old_colour_kept = now.colour == "old";
                EXPECT_TRUE(old_plain_kept || now.plain == clean.plain) << where << ": plain";
                EXPECT_TRUE(old_colour_kept || now.colour == clean.colour) << where << ": colour";
                EXPECT_TRUE(!old_plain_kept || old_colour_kept) << where;
                EXPECT_EQ(Stat("gen/NEWMAIL.BBS").st_ino, plain_inode) << where;
                EXPECT_EQ(test::Listing("gen"), "BULLETIN.ANS BULLETIN.BBS NEWMAIL.ANS NEWMAIL.BBS")
                    << where;
                EXPECT_EQ(RunInProcess(), 0) << where << ": the next run";
                EXPECT_TRUE(current() == clean) << where << ": the next run's reports";
            }
            // The rewrite meets every kind of operation the sweep fails, but for setting
            // the room aside where the file system has no way to.
            EXPECT_EQ(k > 1, reservation || injection.op != FileOp::Reserve)
                << injection.name << (reservation ? "" : ", no room set aside");
        }
    }
    std::printf("faults injected on the rewrite in place and survived: %d\n", faults);
}

}  // namespace
}  // namespace marfin
