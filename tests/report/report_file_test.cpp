// Replacing a report file: the old report's owner, group and mode kept, symbolic links
// followed to the file they name, hard links kept by a rewrite in place, write-protected
// reports and the BBS's own files refused, and the ways round a directory that refuses
// the replacement. Written through ReportFile in a scratch directory.
#include "report/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/error.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "support/files.h"

namespace marfin::report {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;
using test::ReadBytes;
using test::WriteBytes;

// Writes "new report" as the plain report of base; returns the cause of a failure, or
// "" when the report is in place.
std::string Replace(const std::string& base = "NEWMAIL") {
    EnterSection(Section::PlainReport);
    try {
        ReportFile file(base, ".BBS", "plain report");
        file.Commit("new report");
    } catch (const Error& e) {
        EXPECT_EQ(e.InSection(), Section::PlainReport);
        return e.what();
    }
    return "";
}

struct stat Stat(const char* path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path, &st), 0) << path;
    return st;
}

// No temporary name is left beside a report.
bool NoTemporaryIn(const fs::path& dir) {
    return test::Listing(dir).find("~MF") == std::string::npos;
}

TEST(ReportFile, ANewReportTakesItsNameAndNothingElseIsLeft) {
    test::ScratchDirectory dir;
    EXPECT_EQ(Replace(), "");
    EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report");
    EXPECT_EQ(test::Listing("."), "NEWMAIL.BBS");
}

TEST(ReportFile, AReplacedReportKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    test::ScratchDirectory dir;
    WriteBytes("NEWMAIL.BBS", "old report");
    ASSERT_EQ(::chown("NEWMAIL.BBS", 1234, 5678), 0);
    ASSERT_EQ(::chmod("NEWMAIL.BBS", 0640), 0);
    ino_t old_inode = Stat("NEWMAIL.BBS").st_ino;
    EXPECT_EQ(Replace(), "");
    struct stat now = Stat("NEWMAIL.BBS");
    EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report");
    EXPECT_EQ(now.st_uid, 1234u);
    EXPECT_EQ(now.st_gid, 5678u);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_NE(now.st_ino, old_inode) << "replaced, not rewritten";
    EXPECT_TRUE(NoTemporaryIn("."));
}

TEST(ReportFile, ASymbolicLinkIsFollowedToTheFileItNames) {
    struct Case {
        const char* name;
        std::string base;
        std::vector<std::pair<const char*, const char*>> links;  // link, what it names
        const char* report;                                      // where the text lands
        bool old_report;
    } cases[] = {
        {"link to another directory",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
        {"dangling link",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "real/REPORT.BBS"}},
         "real/REPORT.BBS",
         false},
        {"chain of links",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "middle.BBS"}, {"middle.BBS", "real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
        {"relative link in the report directory",
         "gen/NEWMAIL",
         {{"gen/NEWMAIL.BBS", "../real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
        {"absolute link",
         "NEWMAIL",
         {{"NEWMAIL.BBS", "*/real/REPORT.BBS"}},
         "real/REPORT.BBS",
         true},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        fs::create_directories("real");
        fs::create_directories("gen");
        if (c.old_report) WriteBytes("real/REPORT.BBS", "old report");
        for (auto [link, to] : c.links) {
            std::string target = to[0] == '*' ? dir.Path().string() + (to + 1) : to;
            fs::create_symlink(target, link);
        }
        EXPECT_EQ(Replace(c.base), "") << c.name;
        EXPECT_EQ(ReadBytes(c.report), "new report") << c.name;
        for (auto [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << c.name << ": " << link << " stays a link";
        }
        EXPECT_EQ(test::Listing("real"), "REPORT.BBS") << c.name;
        EXPECT_TRUE(NoTemporaryIn(".") && NoTemporaryIn("gen")) << c.name;
    }
}

TEST(ReportFile, ALoopOfSymbolicLinksIsRefused) {
    test::ScratchDirectory dir;
    fs::create_symlink("OTHER.BBS", "NEWMAIL.BBS");
    fs::create_symlink("NEWMAIL.BBS", "OTHER.BBS");
    EXPECT_EQ(Replace(),
              "cannot create plain report 'NEWMAIL.BBS': Too many levels of symbolic "
              "links (line 4 of the run parameters names the report base 'NEWMAIL')");
}

TEST(ReportFile, AReportWithoutAnyWriteBitIsNotReplaced) {
    for (fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0555), fs::perms(0)}) {
        test::ScratchDirectory dir;
        WriteBytes("NEWMAIL.BBS", "old report");
        fs::permissions("NEWMAIL.BBS", mode);
        EXPECT_EQ(Replace(),
                  "cannot replace plain report 'NEWMAIL.BBS': it is write-protected "
                  "(no write permission for anyone)")
            << static_cast<int>(mode);
        fs::permissions("NEWMAIL.BBS", fs::perms(0644));
        EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "old report");
        EXPECT_EQ(test::Listing("."), "NEWMAIL.BBS");
    }
    test::ScratchDirectory dir;
    WriteBytes("NEWMAIL.BBS", "old report");
    fs::permissions("NEWMAIL.BBS", fs::perms(0200));
    EXPECT_EQ(Replace(), "") << "one write bit is enough";
    EXPECT_EQ(Stat("NEWMAIL.BBS").st_mode & 07777, 0200u);
}

TEST(ReportFile, AHardLinkedReportIsRewrittenInPlace) {
    test::ScratchDirectory dir;
    WriteBytes("NEWMAIL.BBS", "old report, longer than the new one");
    fs::create_hard_link("NEWMAIL.BBS", "BULLETIN.BBS");
    ino_t inode = Stat("NEWMAIL.BBS").st_ino;
    EXPECT_EQ(Replace(), "");
    EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report");
    EXPECT_EQ(ReadBytes("BULLETIN.BBS"), "new report");
    EXPECT_EQ(Stat("NEWMAIL.BBS").st_ino, inode);
    EXPECT_EQ(Stat("NEWMAIL.BBS").st_nlink, 2u);
    EXPECT_EQ(test::Listing("."), "BULLETIN.BBS NEWMAIL.BBS");
}

TEST(ReportFile, WhereTheDirectoryRefusesAReplacementTheReportIsRewrittenInPlace) {
    struct Case {
        const char* name;
        FileOp op;
        const char* path;  // part of the path the operation concerns
        int error;
        bool old_report;
        const char* cause;  // "" when the report is written
        bool in_place;
    } cases[] = {
        {"no unnamed files: a temporary name instead", FileOp::Open, "NEWMAIL.BBS", EOPNOTSUPP,
         true, "", false},
        {"no unnamed files, new report", FileOp::Open, "NEWMAIL.BBS", EOPNOTSUPP, false, "", false},
        {"directory not writable", FileOp::Open, "NEWMAIL.BBS", EACCES, true, "", true},
        {"directory not writable, new report", FileOp::Open, "NEWMAIL.BBS", EACCES, false,
         "cannot create plain report 'NEWMAIL.BBS': Permission denied (line 4 of the run "
         "parameters names the report base 'NEWMAIL')",
         false},
        {"no temporary name either, directory not writable", FileOp::Open, "~MF", EACCES, true, "",
         true},
        {"link refused", FileOp::Link, "~MF", EPERM, true, "", true},
        {"sticky directory", FileOp::Rename, "~MF", EPERM, true, "", true},
        {"bind-mounted report", FileOp::Rename, "~MF", EBUSY, true, "", true},
        {"rename fails otherwise", FileOp::Rename, "~MF", EIO, true,
         "cannot put the new plain report in place of 'NEWMAIL.BBS': Input/output error", false},
        {"new report cannot be linked", FileOp::Link, "NEWMAIL.BBS", EIO, false,
         "cannot give the new plain report its name 'NEWMAIL.BBS': Input/output error", false},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        if (c.old_report) WriteBytes("NEWMAIL.BBS", "old report, longer than the new one");
        ino_t inode = c.old_report ? Stat("NEWMAIL.BBS").st_ino : 0;
        bool failed = false, refused_unnamed = false;
        platform::SetFaultHook([&](FileOp op, std::string_view path) {
            bool unnamed_open = op == FileOp::Open && path == "NEWMAIL.BBS";
            if (unnamed_open && c.op == FileOp::Open && std::string_view(c.path) == "~MF" &&
                !refused_unnamed) {
                refused_unnamed = true;  // the file system has no unnamed files
                return EOPNOTSUPP;
            }
            bool fail = !failed && op == c.op && path.find(c.path) != std::string_view::npos;
            failed = failed || fail;
            return fail ? c.error : 0;
        });
        std::string cause = Replace();
        platform::SetFaultHook(nullptr);
        EXPECT_TRUE(failed) << c.name;
        EXPECT_EQ(cause, c.cause) << c.name;
        std::string expected =
            *c.cause ? (c.old_report ? "old report, longer than the new one" : "") : "new report";
        EXPECT_EQ(test::Exists("NEWMAIL.BBS") ? ReadBytes("NEWMAIL.BBS") : "", expected) << c.name;
        if (c.old_report && !*c.cause) {
            EXPECT_EQ(Stat("NEWMAIL.BBS").st_ino == inode, c.in_place) << c.name;
        }
        EXPECT_TRUE(NoTemporaryIn(".")) << c.name;
    }
}

TEST(ReportFile, ATemporaryNameLeftByAKilledRunIsTakenOver) {
    for (bool unnamed : {true, false}) {
        test::ScratchDirectory dir;
        WriteBytes("NEWMAIL.BBS", "old report");
        std::string temporary;  // learnt from a first run
        platform::SetFaultHook([&](FileOp op, std::string_view path) {
            if (op == FileOp::Rename) temporary = path;
            return 0;
        });
        EXPECT_EQ(Replace(), "");
        std::string name = fs::path(temporary).filename().string();
        ASSERT_EQ(name.rfind("~MF", 0), 0u) << temporary;
        EXPECT_LE(name.size(), 8u) << "an 8.3 name, taken even by a DOS file system";
        WriteBytes(temporary, "left by a killed run");
        platform::SetFaultHook([&](FileOp op, std::string_view path) {
            bool refuse_unnamed = !unnamed && op == FileOp::Open && path == "NEWMAIL.BBS";
            return refuse_unnamed ? EOPNOTSUPP : 0;
        });
        EXPECT_EQ(Replace(), "") << unnamed;
        platform::SetFaultHook(nullptr);
        EXPECT_EQ(ReadBytes("NEWMAIL.BBS"), "new report") << unnamed;
        EXPECT_EQ(test::Listing("."), "NEWMAIL.BBS") << unnamed;
    }
}

TEST(ReportFile, TheLongestNameTheFileSystemTakesIsNotTooLongForTheTemporaryName) {
    test::ScratchDirectory dir;
    std::string base(255 - 4, 'R');  // with ".BBS" the longest name ext4 takes
    EXPECT_EQ(Replace(base), "");
    EXPECT_EQ(Replace(base), "") << "replacing it";
    EXPECT_EQ(ReadBytes(base + ".BBS"), "new report");
    EXPECT_EQ(test::Listing("."), base + ".BBS");
}

TEST(ReportFile, AReportThatIsOneOfTheBbsFilesIsRefused) {
    test::ScratchDirectory dir;
    WriteBytes("bbs/IMPORT.LOG", "the import log");
    fs::create_symlink("bbs/IMPORT.LOG", "NEWMAIL.BBS");
    platform::GuardFiles({{"bbs/IMPORT.LOG", "the import log"}});
    std::string cause = Replace();
    platform::GuardFiles({});
    EXPECT_EQ(cause,
              "cannot write plain report 'NEWMAIL.BBS': it is the import log, which marfin "
              "only reads (line 4 of the run parameters names the report base 'NEWMAIL')");
    EXPECT_EQ(ReadBytes("bbs/IMPORT.LOG"), "the import log");
}

}  // namespace
}  // namespace marfin::report
