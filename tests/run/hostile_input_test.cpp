// Input written by other programs and mail from other systems: names full of shell and
// path syntax, huge logs, files that are directories or may not be read. Each run ends
// with "Done...   " or the error line of its section, and never escapes its directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "bbs/conference_config.h"
#include "common/byte_source.h"
#include "common/section.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"
#include "tally/import_log.h"
#include "tally/tally_names.h"
#include "tally/tally_update.h"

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

// An import log made as it is read and never held: six header lines, one line of
// long_line bytes, then short_lines lines, each the blank name's or, with distinct, a
// detail line of a name of its own with one message.
class GeneratedLog : public ByteSource {
public:
    GeneratedLog(std::uint64_t long_line, std::uint64_t short_lines, bool distinct)
        : header_(test::ImportLog({})),
          pending_(header_),
          long_left_(long_line),
          lines_left_(short_lines),
          distinct_(distinct) {}

    std::size_t Read(char* into, std::size_t size) override {
        std::size_t n = 0;
        while (n < size) {
            if (!pending_.empty()) {
                std::size_t k = pending_.copy(into + n, size - n);
                pending_.remove_prefix(k);
                n += k;
            } else if (long_left_ > 0) {
                std::size_t k =
                    static_cast<std::size_t>(std::min<std::uint64_t>(long_left_, size - n));
                std::memset(into + n, 'x', k);
                long_left_ -= k;
                n += k;
                if (long_left_ == 0) pending_ = "\r\n";
            } else if (lines_left_ > 0) {
                --lines_left_;
                // Written in place: the generator itself allocates nothing per line.
                pending_ = "x\r\n";
                if (distinct_) {
                    int k = std::snprintf(line_, sizeof line_, "%16s%-41llu%6d\r\n", "",
                                          static_cast<unsigned long long>(lines_left_), 1);
                    pending_ = std::string_view(line_, static_cast<std::size_t>(k));
                }
            } else {
                break;
            }
        }
        return n;
    }

private:
    std::string header_;
    std::string_view pending_;
    char line_[80];
    std::uint64_t long_left_, lines_left_;
    bool distinct_;
};

// One figure from /proc/self/status, in KiB.
long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

// The import of a log of one line of 1 GB, of 10 million short lines, and of a million
// distinct unknown names holds what it needs for a line and for a bounded list of names,
// never the log: the process's peak resident set, brought down to what is resident
// before (Linux resets it on writing 5 to clear_refs), grows by little.
TEST(LargeInput, MemoryStaysBoundedWhateverTheLog) {
    struct Case {
        const char* name;
        std::uint64_t long_line, short_lines;
        bool distinct;
    } cases[] = {{"one line of 1 GB", std::uint64_t{1} << 30, 0, false},
                 {"10 million short lines", 0, 10000000, false},
                 {"a million distinct unknown names", 0, 1000000, true}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        bbs::ConferenceConfiguration config =
            test::Configuration(test::ConferenceFile({{"", "Net"}, {"Chat", "Net"}}));
        tally::TallyNames names(config);
        tally::ImportTally tally(config, names);
        GeneratedLog log(c.long_line, c.short_lines, c.distinct);
        bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
        long before = reset ? StatusKib("VmRSS:") : StatusKib("VmHWM:");
        auto start = std::chrono::steady_clock::now();
        tally::UnlistedMail mail = tally::ReadImportLog(log, "IMPORT.LOG", tally, config);
        long growth = StatusKib("VmHWM:") - before;
        std::printf(
            "%s: peak resident set grew by %ld KiB%s in %.1f s\n", c.name, growth,
            reset ? "" : " (beyond the earlier peak)",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_LT(growth, 32 * 1024) << c.name;
        EXPECT_EQ(mail.detail_lines,
                  static_cast<std::int64_t>(c.short_lines + (c.long_line ? 1 : 0)))
            << c.name;
        if (c.distinct) {
            EXPECT_EQ(mail.unknown_names.size(), tally::UnlistedMail::kListedNames);
            EXPECT_EQ(mail.further_unknown_messages,
                      static_cast<std::int64_t>(c.short_lines - tally::UnlistedMail::kListedNames));
        } else if (c.short_lines) {
            tally.WriteTallyFiles();
            EXPECT_EQ(ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "", 0)) << c.name;
        } else {
            EXPECT_EQ(mail.unknown_names.size(), 1u) << "the long line's name";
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
        // A work file an earlier run would have left is removed before the tally file is
        // written; a directory of that name stops the run, as the section table says.
        {"a directory where the work file would be", [] { fs::create_directory("Net.BAK"); }, 20,
         "cannot delete 'Net.BAK': Is a directory"},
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
        EXPECT_FALSE(Describe(static_cast<Section>(r.status)).Stops().empty()) << c.name;
    }
    EXPECT_NE(Describe(Section::SortRestore).Stops().find("work file"), std::string::npos)
        << "the section table says what really fails in section 20";
}

// A FIFO that another user (root, here) left as the lock file, which this user may only
// open for reading: opened without waiting and refused, at once. The run has 60 seconds
// before timeout(1) ends it.
TEST(StrangeFiles, AFifoAsTheLockFileStopsTheRunAtOnce) {
    const int nobody = 65534;
    test::ScratchDirectory dir;
    fs::permissions(dir.Path(), fs::perms(0777));
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Odd"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 1)}));
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    ASSERT_EQ(::mkfifo("marfin.lock", 0444), 0);
    auto r = test::RunProgram("timeout", {"60", MARFIN_BINARY, "run.cfg"}, dir.Path(), {},
                              ::geteuid() == 0 ? nobody : -1);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.err,
              "marfin: cannot open lock file 'marfin.lock': it is not a regular file: remove it, "
              "and marfin makes a new one\n");
}

}  // namespace
}  // namespace marfin
