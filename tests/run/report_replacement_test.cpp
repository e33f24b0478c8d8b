// Whole runs replacing reports the way the BBS can still read them: a write-protected
// report stops the run in its section, and a run by another user in a directory it may
// not change (sticky, or without write permission) rewrites a report it may write in
// place, keeping its owner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

constexpr int kNobody = 65534;

// A board every user may run: bbs/ for its files, gen/ for the reports.
void WriteBoard(const fs::path& dir) {
    fs::permissions(dir, fs::perms(0777));
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Shared BBS"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 4)}));
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    fs::create_directories("gen");
}

TEST(ReportReplacement, AWriteProtectedReportStopsTheRunInItsSection) {
    struct Case {
        const char* report;
        int status;
    } cases[] = {{"gen/NEWMAIL.BBS", 22}, {"gen/NEWMAIL.ANS", 25}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard(dir.Path());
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

TEST(ReportReplacement, AnotherUsersReportInADirectoryThatRefusesReplacementIsRewrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    struct Case {
        const char* name;
        fs::perms directory;
    } cases[] = {{"sticky directory", fs::perms(01777)},
                 {"directory not writable", fs::perms(0555)}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard(dir.Path());
        for (const char* report : {"gen/NEWMAIL.BBS", "gen/NEWMAIL.ANS"}) {
            WriteBytes(report, "last week's report, longer than a short new one would be");
            fs::permissions(report, fs::perms(0666));
        }
        struct stat before {};
        ASSERT_EQ(::stat("gen/NEWMAIL.BBS", &before), 0);
        fs::permissions("gen", c.directory);
        auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, kNobody);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        struct stat after {};
        ASSERT_EQ(::stat("gen/NEWMAIL.BBS", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": rewritten in place";
        EXPECT_EQ(after.st_uid, 0u) << c.name;
        std::string plain = ReadBytes("gen/NEWMAIL.BBS");
        EXPECT_NE(plain.find("Shared BBS"), std::string::npos) << c.name;
        EXPECT_EQ(plain.substr(plain.size() - 9), "@PAUSE@\r\n") << c.name << ": no old tail";
        EXPECT_EQ(test::WithoutColour(ReadBytes("gen/NEWMAIL.ANS")), plain) << c.name;
        EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS") << c.name;
    }
}

TEST(ReportReplacement, AReportThatCanNeitherBeReplacedNorWrittenStopsTheRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    test::ScratchDirectory dir;
    WriteBoard(dir.Path());
    WriteBytes("gen/NEWMAIL.BBS", "root's report");  // 0644: others may not write it
    fs::permissions("gen", fs::perms(0555));
    auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, kNobody);
    EXPECT_EQ(r.status, 22);
    EXPECT_EQ(r.err,
              "marfin: cannot write plain report 'gen/NEWMAIL.BBS': Permission denied (line 4 of "
              "the run parameters names the report base 'gen/NEWMAIL')\n");
    EXPECT_EQ(ReadBytes("gen/NEWMAIL.BBS"), "root's report");
}

}  // namespace
}  // namespace marfin
