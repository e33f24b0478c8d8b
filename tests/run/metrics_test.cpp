// marfin --metrics: the Prometheus text file of every run, complete or not, replaced whole;
// its label values escaped as the exposition format says; promtool accepts it.
#include "run/metrics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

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

TEST(Metrics, LabelValuesAreEscapedUtf8) {
    struct Case {
        const char* name;
        std::string cp437;
        const char* label;
    } cases[] = {
        {"plain", "ByteNet", "ByteNet"},
        {"quote and backslash", "a\"b\\", "a\\\"b\\\\"},
        {"code page 437 letters", "Caf\x82", "Caf\xC3\xA9"},
        {"a control byte shows as its glyph", "x\x1b[2Jy", "x\xE2\x86\x90[2Jy"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run::LabelValue(c.cp437), c.label) << c.name;
}

TEST(Metrics, TheLastSuccessIsReadBackFromAnEarlierFile) {
    std::string earlier = run::MetricsText({}, 0, 1700000000, 1700000000);
    EXPECT_EQ(run::LastSuccessIn(earlier), 1700000000);
    EXPECT_EQ(run::LastSuccessIn(run::MetricsText({}, 6, 1700000500, std::nullopt)), std::nullopt);
    EXPECT_EQ(run::LastSuccessIn("marfin_last_success_timestamp_seconds 12x\n"), std::nullopt);
    EXPECT_EQ(run::LastSuccessIn("garbage"), std::nullopt);
}

// A board whose network names need escaping, run with --metrics: complete, then stopped.
void Board(const std::string& log) {
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net \"one\" \\ two"},
                                                      {"Main", "Local", false},
                                                      {"Quiet", "", false}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Metrics BBS"));
    WriteBytes("bbs/IMPORT.LOG", log);
    fs::create_directories("gen");
    fs::create_directories("metrics");
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
}

std::string Series(const std::string& text, const std::string& name) {
    std::smatch m;
    std::regex line("\n" + name + " ([0-9]+)\n");
    return std::regex_search(text, m, line) ? m[1].str() : "";
}

TEST(Metrics, EveryRunReplacesTheFileAndAFailedOneKeepsTheLastSuccess) {
    ScratchDirectory dir;
    Board(test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Main", 2),
                           test::DetailLine("Quiet", 4), test::DetailLine("Nobody", 1)}));
    auto complete = RunMarfin({"--metrics", "metrics/marfin.prom", "run.cfg"}, dir.Path());
    ASSERT_EQ(complete.status, 0) << complete.err;
    std::string first = ReadBytes("metrics/marfin.prom");
    EXPECT_NE(first.find("\nmarfin_messages{network=\"Net \\\"one\\\" \\\\ two\"} 3\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\nmarfin_messages{network=\"Local\"} 2\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nmarfin_messages_not_shown{cause=\"no_box\"} 4\n"), std::string::npos);
    EXPECT_NE(first.find("\nmarfin_messages_not_shown{cause=\"no_conference\"} 1\n"),
              std::string::npos);
    EXPECT_EQ(Series(first, "marfin_last_run_section"), "0");
    const std::string success = Series(first, "marfin_last_success_timestamp_seconds");
    EXPECT_EQ(success, Series(first, "marfin_last_run_timestamp_seconds"));
    ::chmod("metrics/marfin.prom", 0640);

    fs::remove("bbs/IMPORT.LOG");
    auto failed = RunMarfin({"--metrics", "metrics/marfin.prom", "run.cfg"}, dir.Path());
    EXPECT_EQ(failed.status, 6);
    std::string second = ReadBytes("metrics/marfin.prom");
    EXPECT_EQ(Series(second, "marfin_last_run_section"), "6");
    EXPECT_EQ(Series(second, "marfin_last_success_timestamp_seconds"), success);
    EXPECT_EQ(second.find("marfin_messages{"), std::string::npos) << "no reports, no figures";
    EXPECT_EQ(test::Listing("metrics"), "marfin.prom") << "no temporary file left";
    struct stat st {};
    ::stat("metrics/marfin.prom", &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its mode";
}

TEST(Metrics, AFileThatCannotBeWrittenFailsACompleteRunInItsSection) {
    ScratchDirectory dir;
    Board(test::ImportLog({test::DetailLine("Chat", 3)}));
    auto r = RunMarfin({"--metrics", "missing/marfin.prom", "run.cfg"}, dir.Path());
    EXPECT_EQ(r.status, 29);
    EXPECT_NE(r.err.find("marfin: cannot create metrics file 'missing/marfin.prom': No such file "
                         "or directory"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS") << "the reports stand";
    // A run that stopped earlier keeps its status, and says what else failed.
    fs::remove("bbs/IMPORT.LOG");
    auto stopped = RunMarfin({"--metrics", "missing/marfin.prom", "run.cfg"}, dir.Path());
    EXPECT_EQ(stopped.status, 6);
    EXPECT_NE(stopped.err.find("cannot create metrics file"), std::string::npos) << stopped.err;
}

// promtool, Prometheus's own checker, on the file of a complete run and of a failed one.
TEST(Metrics, PromtoolAcceptsTheFile) {
    ScratchDirectory dir;
    Board(test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Nobody", 1)}));
    for (bool complete : {true, false}) {
        if (!complete) fs::remove("bbs/IMPORT.LOG");
        RunMarfin({"--metrics", "metrics/marfin.prom", "run.cfg"}, dir.Path());
        auto check = test::RunProgram("sh", {"-c", "promtool check metrics < metrics/marfin.prom"},
                                      dir.Path());
        EXPECT_EQ(check.status, 0)
            << (complete ? "complete: " : "failed: ") << check.out << check.err;
    }
}

}  // namespace
}  // namespace marfin
