// Input written by other programs and mail from other systems: names full of shell and
// path syntax, huge logs, files that are directories or may not be read. Each run ends
// with "Done...   " or the error line of its section, and never escapes its directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

// Every file below root, directories marked with "/".
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        names.insert(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    }
    return names;
}

TEST(HostileNames, AreOnlyEverFileNamesInTheCurrentDirectory) {
    test::ScratchDirectory dir;
    const std::string marker = (dir.Path() / "MARKER").string();
    WriteBytes("shell.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
    fs::permissions("shell.sh", fs::perms(0755));
    const std::vector<std::string> hostile = {
        "a;touch MARKER", "$(touch MARKER)", "`touch MARKER`", "x|y&z", "a>b<c", "..", "../../up",
        "C:\\DOS\\", "/abs/path", std::string("ctl\x01\x07\x1b[2J"), "cr\rlf\nend", "ctrl-z\x1a",
        "high \x80\xe9\xff", "*?[", "-rf", " "};
    std::vector<test::Conference> conferences;
    std::vector<std::string> log;
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        std::string conference = hostile[i].find('\r') == std::string::npos ? hostile[i] : "conf" + std::to_string(i);
        if (conference.find('\x1a') != std::string::npos) conference = "z" + std::to_string(i);
        conferences.push_back({conference, hostile[i]});
        log.push_back(test::DetailLine(conference, static_cast<std::int64_t>(i + 1)));
    }
    conferences.push_back({"line\nfeed", "Net"});
    log.push_back(test::DetailLine("line\nfeed", 5));
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile(conferences));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("$(touch MARKER); `id` | rm -rf /"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog(log));
    fs::create_directories("work");
    fs::create_directories("gen");
    WriteBytes("work/run.cfg", test::RunParametersFile("../bbs/", "../bbs/", "../bbs/IMPORT.LOG", "../gen/NEWMAIL"));
    std::set<std::string> before = Tree(dir.Path());

    auto r = RunMarfin({"run.cfg"}, dir.Path() / "work", {"SHELL=" + (dir.Path() / "shell.sh").string(),
                                                         "COMSPEC=" + (dir.Path() / "shell.sh").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(test::Exists(marker)) << "a name was run as a command";
    // New files: the reports, and plain files directly in the working directory.
    std::size_t added_elsewhere = 0;
    for (const std::string& name : Tree(dir.Path())) {
        if (before.count(name)) continue;
        bool in_work = name.rfind("work/", 0) == 0 && name.find('/', 5) == std::string::npos;
        bool report = name == "gen/NEWMAIL.BBS" || name == "gen/NEWMAIL.ANS";
        if (!in_work && !report) {
            ++added_elsewhere;
            ADD_FAILURE() << "file outside the working directory: " << test::FirstDifference("", name);
        }
    }
    EXPECT_EQ(added_elsewhere, 0u);
    // Every count but the last hostile one: " " loses its blank as a log column and matches nothing.
    std::string report = ReadBytes("gen/NEWMAIL.BBS");
    EXPECT_NE(report.find("Total messages imported:    125 "), std::string::npos) << report;
}

TEST(HostileNames, ATallyFileThatIsASymbolicLinkIsNeverWrittenThrough) {
    test::ScratchDirectory dir;
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Links"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 1)}));
    fs::create_directories("work");
    fs::create_directories("gen");
    WriteBytes("work/run.cfg", test::RunParametersFile("../bbs/", "../bbs/", "../bbs/IMPORT.LOG", "../gen/N"));
    fs::create_symlink("../outside.DAT", "work/Net.DAT");  // dangling: the probe does not see it
    auto r = RunMarfin({"run.cfg"}, dir.Path() / "work");
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(r.err, "marfin: cannot open tally file 'Net.DAT': it is a symbolic link, and marfin never "
                     "writes through one\n");
    EXPECT_FALSE(test::Exists("outside.DAT"));
}

TEST(LargeInput, MemoryStaysBoundedWhateverTheLog) {
    struct Case {
        const char* name;
        std::size_t line_length;  // one line of this many bytes, or
        std::size_t lines;        // this many short lines
    } cases[] = {{"one line of 1 GB", std::size_t(1) << 30, 0}, {"10 million short lines", 0, 10000000}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"", "Net"}, {"Chat", "Net"}}));
        WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Big"));
        fs::create_directories("gen");
        WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
        {
            std::ofstream log("bbs/IMPORT.LOG", std::ios::binary);
            log << test::ImportLog({});
            std::string block(1 << 20, 'x');
            for (std::size_t left = c.line_length; left > 0; left -= std::min(left, block.size())) {
                log.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
            }
            std::string short_lines;
            for (int i = 0; i < 100000; ++i) short_lines += "x\r\n";
            for (std::size_t i = 0; i < c.lines / 100000; ++i) log << short_lines;
        }
        auto r = RunMarfin({"run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_LT(r.peak_kib, 128 * 1024) << c.name;
        if (c.lines) {
            EXPECT_EQ(ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "", 0)) << c.name;
        }
    }
}

TEST(StrangeFiles, DirectoriesAndUnreadableFilesStopInTheirSections) {
    const int nobody = 65534;
    struct Case {
        const char* name;
        void (*arrange)();
        int status;
        const char* cause;
    } cases[] = {
        {"MCONF.DAT is a directory", [] { fs::remove("bbs/MCONF.DAT"); fs::create_directory("bbs/MCONF.DAT"); }, 4,
         "cannot open conference configuration file 'bbs/MCONF.DAT': it is a directory (line 1 of the run "
         "parameters names the conference-configuration directory 'bbs/')"},
        {"import log is a directory", [] { fs::remove("bbs/IMPORT.LOG"); fs::create_directory("bbs/IMPORT.LOG"); }, 6,
         "cannot open import log 'bbs/IMPORT.LOG': it is a directory (line 3 of the run parameters names "
         "the import log 'bbs/IMPORT.LOG')"},
        {"MCONF.DAT unreadable", [] { fs::permissions("bbs/MCONF.DAT", fs::perms::none); }, 4,
         "cannot open conference configuration file 'bbs/MCONF.DAT': Permission denied (line 1 of the run "
         "parameters names the conference-configuration directory 'bbs/')"},
        {"SYSDAT1.DAT unreadable", [] { fs::permissions("bbs/SYSDAT1.DAT", fs::perms::none); }, 3,
         "cannot open system record file 'bbs/SYSDAT1.DAT': Permission denied (line 2 of the run parameters "
         "names the system data directory 'bbs/')"},
        {"import log unreadable", [] { fs::permissions("bbs/IMPORT.LOG", fs::perms::none); }, 6,
         "cannot open import log 'bbs/IMPORT.LOG': Permission denied (line 3 of the run parameters names "
         "the import log 'bbs/IMPORT.LOG')"},
        {"report directory read-only", [] { fs::permissions("gen", fs::perms(0555)); }, 22,
         "cannot create plain report 'gen/NEWMAIL.BBS': Permission denied (line 4 of the run parameters "
         "names the report base 'gen/NEWMAIL')"},
        {"working directory read-only", [] { fs::permissions(".", fs::perms(0555)); }, 5,
         "cannot open lock file 'marfin.lock': Permission denied (the current directory keeps the "
         "tally files and must be writable)"},
        {"report is a directory", [] { fs::create_directory("gen/NEWMAIL.BBS"); }, 24,
         "cannot put the new plain report in place of 'gen/NEWMAIL.BBS': Is a directory"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        fs::permissions(dir.Path(), fs::perms(0777));
        WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
        WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Odd"));
        WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 1)}));
        fs::create_directories("gen");
        fs::permissions("gen", fs::perms(0777));
        WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
        c.arrange();
        auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, ::geteuid() == 0 ? nobody : -1);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "marfin: " + std::string(c.cause) + "\n") << c.name;
    }
}

}  // namespace
}  // namespace marfin
