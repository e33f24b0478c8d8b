// marfin --metrics: the Prometheus text file of every run, complete or not, replaced whole;
// its label values escaped as the exposition format says; promtool accepts it.
#include "run/metrics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "common/version.h"
#include "history/calendar.h"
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

run::ImportLogBytes Log(std::uint64_t size, unsigned char first_byte) {
    run::ImportLogBytes log{size, {}};
    log.hash[0] = first_byte;
    log.hash[15] = 0xA5;
    return log;
}

// What a file hands the next run is read back as it was written; a line that is damaged
// is read as absent, never as another value.
TEST(Metrics, WhatTheFileHandsOnIsReadBack) {
    struct Case {
        const char* name;
        run::MetricsMemory memory;
        int section;
    } cases[] = {
        {"nothing yet, a failed first run", {}, 6},
        {"a success and its log", {1700000000, 1700000000, 0, Log(8123, 0x00)}, 0},
        {"repeats since a new import", {1700000900, 1700000000, 3, Log(0, 0xFF)}, 0},
        {"a failed run after them", {1700000900, 1700000000, 3, Log(77, 0x10)}, 20},
        {"a repeat with no new import known", {1700000900, std::nullopt, 1, Log(5, 0x01)}, 0},
    };
    for (const Case& c : cases) {
        std::string text = run::MetricsText({}, c.section, 1700001000, c.memory);
        EXPECT_EQ(run::MemoryIn(text), c.memory) << c.name << "\n" << text;
    }
    struct Damaged {
        const char* text;
        run::MetricsMemory memory;
    } damaged[] = {
        {"garbage", {}},
        {"marfin_last_success_timestamp_seconds 12x\n", {}},
        {"marfin_last_success_timestamp_seconds 99999999999999999999\n", {}},
        {"marfin_last_success_timestamp_seconds -5\nmarfin_import_repeats 4\n", {{}, {}, 4, {}}},
        {"# marfin import log: 12 bytes, XXH3-128 00ff\n", {}},
        {"# marfin import log: 12 bytes, XXH3-128 0000000000000000000000000000000g\n", {}},
        {"# marfin import log: x bytes, XXH3-128 00000000000000000000000000000000\n", {}},
        {"# marfin import log: 12 bytes, XXH3-128 0000000000000000000000000000000A\n", {}},
        {"# marfin import log: 12 bytes, XXH3-128 000000000000000000000000000000a5\n",
         {{}, {}, 0, Log(12, 0x00)}},
    };
    for (const Damaged& d : damaged) EXPECT_EQ(run::MemoryIn(d.text), d.memory) << d.text;
}

// When an import is new: the history says so where there is one, else the log's size and
// hash against the last complete run's; a run that stopped hands on what it found.
TEST(Metrics, ARepeatedImportLeavesTheLastNewImportWhereItWas) {
    // Three logs: a is the one the file has seen, b another, c a's hash at another size.
    const run::ImportLogBytes a = Log(8123, 0x01), b = Log(8123, 0x02), c = Log(8124, 0x01);
    const run::MetricsMemory earlier{1000, 900, 2, a};
    enum class History { None, New, Repeat };  // what the history said of the log
    struct Case {
        const char* name;
        run::MetricsMemory earlier;
        std::optional<run::ImportLogBytes> log;
        History history;
        int section;
        run::MetricsMemory next;
    } cases[] = {
        {"the same log again", earlier, a, History::None, 0, {2000, 900, 3, a}},
        {"another log", earlier, b, History::None, 0, {2000, 2000, 0, b}},
        {"the same hash at another size", earlier, c, History::None, 0, {2000, 2000, 0, c}},
        {"a first run", {}, a, History::None, 0, {2000, 2000, 0, a}},
        {"the history's repeat of log b", earlier, b, History::Repeat, 0, {2000, 900, 3, b}},
        {"the history's new import of a", earlier, a, History::New, 0, {2000, 2000, 0, a}},
        {"the history's repeat, no file", {}, a, History::Repeat, 0, {2000, {}, 1, a}},
        {"a run that stopped after reading another log", earlier, b, History::None, 22, earlier},
        {"a run that stopped before the log", earlier, std::nullopt, History::None, 6, earlier},
    };
    for (const Case& step : cases) {
        run::RunOutcome outcome;
        outcome.log = step.log;
        outcome.recorded = step.history != History::None;
        outcome.repeat = step.history == History::Repeat;
        EXPECT_EQ(run::NextMemory(step.earlier, outcome, step.section, 2000), step.next)
            << step.name;
    }
}

// A board whose network names need escaping, run with --metrics: complete, then stopped.
void Board(const std::string& log) {
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net \"one\" \\ two"},
                                                      {"Main", "Local", false},
                                                      {"Quiet", "", false},
                                                      {"Far", "FarNet"}}));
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
    // A network of the table without mail has its series all the same: a silent feed reads 0.
    EXPECT_NE(first.find("\nmarfin_messages{network=\"FarNet\"} 0\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nmarfin_conferences_receiving_mail{network=\"FarNet\"} 0\n"),
              std::string::npos);
    EXPECT_NE(first.find("\nmarfin_build_info{version=\"" + std::string(kVersion) + "\"} 1\n"),
              std::string::npos);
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

// The same log read again by a complete run: the last success moves, the last new import
// does not, and the repeats count up; with --history the history tells a repeat, without
// one the log's size and hash against those the file keeps.
TEST(Metrics, TheLastNewImportMovesOnlyForALogNotReadBefore) {
    ScratchDirectory dir;
    const std::string log = test::ImportLog({test::DetailLine("Chat", 3)});
    const std::string other = test::ImportLog({test::DetailLine("Chat", 4)});
    Board(log);
    const std::string prom = "metrics/marfin.prom";
    // Each run starts from a file whose times are long past, so that a time that moved shows.
    auto run = [&](const std::string& log_bytes, const std::vector<std::string>& options) {
        WriteBytes("bbs/IMPORT.LOG", log_bytes);
        if (fs::exists(prom)) {
            std::string text = ReadBytes(prom);
            for (const char* name : {"marfin_last_success_timestamp_seconds",
                                     "marfin_last_new_import_timestamp_seconds"}) {
                text = std::regex_replace(text, std::regex("\n" + std::string(name) + " [0-9]+\n"),
                                          "\n" + std::string(name) + " 1000\n");
            }
            WriteBytes(prom, text);
        }
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--metrics", prom, "run.cfg"});
        auto r = RunMarfin(args, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        std::string text = ReadBytes(prom);
        return Series(text, "marfin_last_success_timestamp_seconds") + " " +
               Series(text, "marfin_last_new_import_timestamp_seconds") + " " +
               Series(text, "marfin_import_repeats");
    };
    const std::vector<std::string> none, history = {"--history", "h.db"};
    struct Step {
        const char* what;
        const std::string& log;
        const std::vector<std::string>& options;
        const char* figures;  // "now" for a time that moved on from 1000 to this run's
    } steps[] = {
        {"a first run", log, none, "now now 0"},
        {"the same log", log, none, "now 1000 1"},
        {"the same log once more", log, none, "now 1000 2"},
        {"another log", other, none, "now now 0"},
        {"the history's first run with it: new to the history", other, history, "now now 0"},
        {"the history's repeat", other, history, "now 1000 1"},
        {"a log the file has not seen, recorded by the history before", log, history, "now now 0"},
        {"that one again, which the history has", log, history, "now 1000 1"},
        {"the file's own log with the history's word for it", other, history, "now 1000 2"},
    };
    for (const Step& step : steps) {
        std::string figures = run(step.log, step.options);
        std::string expected = std::regex_replace(step.figures, std::regex("now"), "[0-9]{10}");
        EXPECT_TRUE(std::regex_match(figures, std::regex(expected)))
            << step.what << ": " << figures;
    }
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

// Each network's latest mail: this run's moment where this run, recorded as new, gave it
// messages; the history's latest run with mail before it otherwise (also for a repeat, and
// for a run the history did not record); no series for a network that never had mail,
// and none of them without the history's word.
TEST(Metrics, EachNetworksLatestMailFromTheHistory) {
    const std::string now = "2026-12-23 03:00", before = "2026-12-20 15:30";
    struct Case {
        const char* name;
        bool recorded, repeat;
        std::int64_t messages;                // this run's, of the network
        std::optional<std::string> earlier;   // the history's latest mail of it
        std::optional<std::string> expected;  // the stamp the series gives, if any
    } cases[] = {
        {"new mail, recorded", true, false, 5, before, now},
        {"new mail, the network's first", true, false, 5, std::nullopt, now},
        {"no mail this run", true, false, 0, before, before},
        {"a repeat of a log with mail", true, true, 5, before, before},
        {"a recording that failed", false, false, 5, before, before},
        {"never any mail", true, false, 0, std::nullopt, std::nullopt},
        {"a negative count is no mail", true, false, -3, before, before},
    };
    auto seconds = [](const std::string& stamp) {
        std::int64_t day = history::StampDate(stamp)->time_since_epoch().count();
        return std::to_string(day * 86400 + std::stoi(stamp.substr(11, 2)) * 3600 +
                              std::stoi(stamp.substr(14, 2)) * 60);
    };
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    for (const Case& c : cases) {
        run::RunOutcome outcome;
        outcome.reports_written = true;
        outcome.recorded = c.recorded;
        outcome.repeat = c.repeat;
        outcome.networks = {{"Far\"Net", 3, c.messages > 0, c.messages}};
        outcome.latest_mail = run::RunOutcome::LatestMail{now, {c.earlier}};
        std::string text = run::MetricsText(outcome, 0, 1798000000, {});
        std::string line = "\nmarfin_network_last_mail_timestamp_seconds{network=\"Far\\\"Net\"} ";
        std::size_t at = text.find(line);
        if (!c.expected) {
            EXPECT_EQ(at, std::string::npos) << c.name << "\n" << text;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << text;
        EXPECT_EQ(text.substr(at + line.size(), text.find('\n', at + 1) - at - line.size()),
                  seconds(*c.expected))
            << c.name;
    }
    ::unsetenv("TZ");
    ::tzset();
    run::RunOutcome without;
    without.reports_written = true;
    without.networks = {{"Net", 1, 1, 1}};
    EXPECT_EQ(run::MetricsText(without, 0, 1798000000, {}).find("last_mail"), std::string::npos)
        << "no history, no series";
}

// The same, as runs of marfin record them: the history read before each run is recorded.
TEST(Metrics, TheLatestMailOfRunsOfMarfin) {
    if (std::system("command -v faketime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "faketime is not installed";
    ScratchDirectory dir;
    const std::string both =
        test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Main", 2)});
    const std::string local = test::ImportLog({test::DetailLine("Main", 1)});
    Board(both);
    struct Day {
        const char* moment;
        const std::string& log;
        const char* net;  // the series' days and times, "" for none
        const char* local;
    } days[] = {
        {"2026-12-01 03:00:00", both, "2026-12-01 03:00", "2026-12-01 03:00"},
        {"2026-12-02 03:00:00", local, "2026-12-01 03:00", "2026-12-02 03:00"},
        {"2026-12-03 03:00:00", local, "2026-12-01 03:00", "2026-12-02 03:00"},  // a repeat
    };
    auto seconds = [](const std::string& stamp) {
        std::int64_t day = history::StampDate(stamp)->time_since_epoch().count();
        return std::to_string(day * 86400 + std::stoi(stamp.substr(11, 2)) * 3600);
    };
    for (const Day& day : days) {
        WriteBytes("bbs/IMPORT.LOG", day.log);
        auto r = test::RunProgram("faketime",
                                  {day.moment, MARFIN_BINARY, "--history", "h.db", "--metrics",
                                   "metrics/marfin.prom", "run.cfg"},
                                  dir.Path(), {"TZ=UTC"});
        ASSERT_EQ(r.status, 0) << day.moment << ": " << r.err;
        std::string text = ReadBytes("metrics/marfin.prom");
        const std::string name = "marfin_network_last_mail_timestamp_seconds";
        EXPECT_NE(text.find("\n" + name + "{network=\"Net \\\"one\\\" \\\\ two\"} " +
                            seconds(day.net) + "\n"),
                  std::string::npos)
            << day.moment << "\n"
            << text;
        EXPECT_NE(text.find("\n" + name + "{network=\"Local\"} " + seconds(day.local) + "\n"),
                  std::string::npos)
            << day.moment << "\n"
            << text;
        EXPECT_EQ(text.find(name + "{network=\"FarNet\"}"), std::string::npos) << "never mail";
    }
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

// The example alerting rules ask only for series that a run's file has (with the history,
// as the README's wiring runs it): a name changed on either side would leave an alert that
// never fires.
TEST(Metrics, TheExampleRulesNameOnlySeriesOfTheFile) {
    ScratchDirectory dir;
    Board(test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Nobody", 1)}));
    auto r =
        RunMarfin({"--history", "h.db", "--metrics", "metrics/marfin.prom", "run.cfg"}, dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string file = ReadBytes("metrics/marfin.prom");
    std::string rules = ReadBytes(test::SourcePath("packaging/prometheus/marfin.rules.yml"));
    std::set<std::string> named;
    std::regex series("marfin_[a-z_]+");
    for (auto it = std::sregex_iterator(rules.begin(), rules.end(), series);
         it != std::sregex_iterator(); ++it) {
        named.insert(it->str());
    }
    EXPECT_GE(named.size(), 4u) << rules;
    for (const std::string& name : named) {
        EXPECT_NE(file.find("\n# TYPE " + name + " gauge\n"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace marfin
