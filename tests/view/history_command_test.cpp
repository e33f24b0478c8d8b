// marfin-view with --history as the sysop's event script runs it: the page's sections as
// of the newest run or --as-of, the weekly and monthly bulletins replaced as the reports
// are, the CSV export; a history that cannot be read gives one cause line and status 1
// and leaves every file as it was, and the history is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "common/cp437.h"
#include "history/database.h"
#include "history/history.h"
#include "platform/fault_seam.h"
#include "sample_history.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"
#include "view/history_sections.h"
#include "view/view_in_process.h"
#include "view/web_page.h"

namespace marfin::view {
namespace {

namespace fs = std::filesystem;
using history::Date;

constexpr int kNobody = 65534;
const char kReport[] = "\x1b[34m\xDA\xC4\xBF\r\n";
const Date kLast = *history::ParseDate("2026-12-23");

test::ProcessResult RunView(const std::vector<std::string>& args, int uid = -1) {
    return test::RunProgram(MARFIN_VIEW_BINARY, args, fs::current_path(), {}, uid);
}

std::string PageAsOf(const std::string& history_path, Date as_of) {
    history::History history = history::History::OpenToRead(history_path);
    PageHistory shown = ReadPageHistory(history, as_of);
    return RenderWebPage(kReport, "N", &shown);
}

TEST(HistoryCommand, ThePageIsAsOfTheNewestRunOrTheDateGiven) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {});
    test::WriteBytes("N.ANS", kReport);
    test::ProcessResult newest = RunView({"--html", "N.ANS", "--history", "h.db"});
    EXPECT_EQ(newest.status, 0) << newest.err;
    EXPECT_EQ(newest.err, "");
    EXPECT_EQ(newest.out, PageAsOf("h.db", kLast));
    fs::create_directory("www");
    test::ProcessResult same = RunView(
        {"--html", "N.ANS", "--as-of", "2026-12-23", "--history", "h.db", "-o", "www/index.html"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(test::ReadBytes("www/index.html"), newest.out);
    test::ProcessResult earlier =
        RunView({"--html", "N.ANS", "--history", "h.db", "--as-of", "2026-12-18"});
    EXPECT_EQ(earlier.out, PageAsOf("h.db", *history::ParseDate("2026-12-18")));
    EXPECT_NE(earlier.out, newest.out);
}

TEST(HistoryCommand, AHistoryThatCannotBeReadGivesOneCauseLineAndChangesNothing) {
    auto sql = [](const char* path, const char* statements) {
        history::Database database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        database.Execute(statements);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> args;  // after the form's own arguments
        std::string cause;
        bool csv = true;  // the CSV export fails too (it has no as-of date)
    } cases[] = {
        {"no history",
         [] {},
         {"--history", "none.db"},
         "cannot open history 'none.db': No such file or directory"},
        {"a directory",
         [] { fs::create_directory("h.db"); },
         {"--history", "h.db"},
         "history 'h.db': it is a directory"},
        {"no SQLite database",
         [] { test::WriteBytes("h.db", "QWK import log\r\n"); },
         {"--history", "h.db"},
         "cannot open history 'h.db': it is not an SQLite database"},
        {"another program's database",
         [&] { sql("h.db", "CREATE TABLE mail (n INTEGER)"); },
         {"--history", "h.db"},
         "history 'h.db': it is an SQLite database, but not a marfin history"},
        {"a newer schema",
         [&] {
             bench::WriteSampleHistory("h.db", {2, kLast});
             sql("h.db", "PRAGMA user_version = 9");
         },
         {"--history", "h.db"},
         "history 'h.db': its schema is version 9, newer than this marfin knows (2): use the "
         "marfin that wrote it, or a later one"},
        {"an empty file",
         [] { test::WriteBytes("h.db", ""); },
         {"--history", "h.db"},
         "history 'h.db': it is empty: no run has been recorded in it"},
        {"a history without a run",
         [] { history::History::Open("h.db"); },
         {"--history", "h.db"},
         "cannot show history 'h.db': it holds no run yet"},
        // Before, the page's sums wrapped (a negative bar in the chart, a total of 643).
        {"figures past what any sum may reach",
         [&] {
             // Ten days, the last complete week's among them: each figure, and every sum
             // SQL makes of them, within 64 bits; the figures shown together past 2^60.
             bench::WriteSampleHistory("h.db", {10, kLast});
             sql("h.db",
                 "UPDATE run_networks SET messages = 288230376151711744 WHERE network_id IN "
                 "(1, 2)");
         },
         {"--history", "h.db"},
         "cannot read history 'h.db': the messages of the days shown add up past "
         "1152921504606846976 (2^60), far more than any board's mail: a figure written by "
         "hand?"},
        {"no date",
         [] {
             bench::WriteSampleHistory("h.db", {2, kLast});
         },
         {"--history", "h.db", "--as-of", "2026-02-30"},
         "cannot take --as-of '2026-02-30': it is not a date of the form YYYY-MM-DD"},
    };
    const std::vector<std::string> forms[] = {
        {"--html", "N.ANS", "-o", "www/index.html"},
        {"--period", "week", "-o", "www/WEEK"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& form : forms) {
            test::ScratchDirectory dir;
            test::WriteBytes("N.ANS", kReport);
            test::WriteBytes("www/index.html", "old page");
            test::WriteBytes("www/WEEK.BBS", "old bulletin");
            c.arrange();
            const auto before = test::Snapshot(dir.Path());
            std::vector<std::string> args = form;
            args.insert(args.end(), c.args.begin(), c.args.end());
            test::ProcessResult r = RunView(args);
            EXPECT_EQ(r.status, 1) << c.name << " " << form[0];
            EXPECT_EQ(r.err, "marfin-view: " + c.cause + "\n") << c.name << " " << form[0];
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(test::Snapshot(dir.Path()), before) << c.name << " " << form[0];
        }
    }
}

// The page's windows: a number of days from 1 to 3660, else one cause line and status 1,
// the old page left as it was; a window of its own length gives its own sections.
TEST(HistoryCommand, TheWindowsAreDaysFromOneTo3660) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {});
    test::WriteBytes("N.ANS", kReport);
    test::WriteBytes("page.html", "old page");
    struct Case {
        const char* option;
        const char* value;
    } refused[] = {
        {"--days", "0"}, {"--days", "3661"},      {"--days", "-5"},    {"--days", "1e3"},
        {"--days", ""},  {"--dormant-days", "x"}, {"--days", "99999"}, {"--dormant-days", "0030 "}};
    for (const Case& c : refused) {
        test::ProcessResult r =
            RunView({"--html", "N.ANS", "--history", "h.db", c.option, c.value, "-o", "page.html"});
        EXPECT_EQ(r.status, 1) << c.option << " " << c.value;
        EXPECT_EQ(r.err, "marfin-view: cannot take " + std::string(c.option) + " '" + c.value +
                             "': it is not a number of days from 1 to 3660\n");
        EXPECT_EQ(test::ReadBytes("page.html"), "old page");
    }
    history::History history = history::History::OpenToRead("h.db");
    test::ProcessResult week =
        RunView({"--html", "N.ANS", "--history", "h.db", "--days", "7", "--dormant-days", "40"});
    ASSERT_EQ(week.status, 0) << week.err;
    PageHistory shown = ReadPageHistory(history, kLast, {7, 40});
    EXPECT_EQ(week.out, RenderWebPage(kReport, "N", &shown));
    EXPECT_NE(week.out.find("<h2>Mail of the last 7 days</h2>"), std::string::npos);
    EXPECT_NE(week.out.find("<tfoot><tr><th scope=\"row\">7 days</th>"), std::string::npos);
    EXPECT_NE(week.out.find("Conferences with mail in the history, but none in the 40 days"),
              std::string::npos);
}

// A user who may only read the history (nor write its directory) has the page, the
// bulletins and the CSV from it; the history is left byte for byte as it was, and no
// journal is made beside it.
TEST(HistoryCommand, AHistoryThatMayOnlyBeReadIsReadAndLeftAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    test::ScratchDirectory dir;
    fs::permissions(dir.Path(), fs::perms(0755));
    fs::create_directory("ro");
    bench::WriteSampleHistory("ro/h.db", {});
    fs::permissions("ro/h.db", fs::perms(0444));
    fs::permissions("ro", fs::perms(0555));
    test::WriteBytes("N.ANS", kReport);
    fs::create_directory("out");
    ASSERT_EQ(::chown("out", kNobody, kNobody), 0);
    const auto before = test::Snapshot("ro");
    const std::vector<std::string> runs[] = {
        {"--html", "N.ANS", "--history", "ro/h.db"},
        {"--history", "ro/h.db", "--period", "month", "-o", "out/MONTH"},
        {"--history", "ro/h.db", "--csv"},
    };
    for (const std::vector<std::string>& args : runs) {
        test::ProcessResult r = RunView(args, kNobody);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test::Snapshot("ro"), before) << args[0];
    }
    EXPECT_EQ(test::Listing("out"), "MONTH.ANS MONTH.BBS");
}

// The CSV per network (as quoted), summed over all its lines: every text field quoted.
std::map<std::string, std::int64_t> CsvSums(const std::string& csv) {
    std::map<std::string, std::int64_t> sums;
    std::regex line(
        "^\"([0-9-]+)\",\"((?:[^\"]|\"\")*)\",([0-9]+),\"((?:[^\"]|\"\")*)\",([0-9]+)\r$");
    std::istringstream in(csv);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "date,network,conference,name,messages\r");
    while (std::getline(in, text)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, line)) << text;
        if (!m.empty()) sums[m[2]] += std::stoll(m[5]);
    }
    return sums;
}

// The same sums from the runs recorded: each import log once.
std::map<std::string, std::int64_t> RunSums(const std::vector<history::RunRecord>& runs) {
    std::map<std::string, std::int64_t> sums;
    std::set<std::string> logs;
    for (const history::RunRecord& run : runs) {
        if (!logs.insert(std::string(run.log_hash.begin(), run.log_hash.end())).second) continue;
        for (const auto& c : run.conferences) sums[c.network] += c.messages;
    }
    return sums;
}

TEST(HistoryCommand, TheCsvIsTheWholeHistoryAndItsSumsAreTheHistorys) {
    struct Case {
        const char* name;
        int retention_days;  // months older than this are kept as month sums only
        bool hostile;
    } cases[] = {{"every day's rows", 400, false},
                 {"the oldest months folded", 30, false},
                 {"names with markup, commas, quotes and code page 437", 400, true}};
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        bench::SampleShape shape{120, kLast, c.hostile};
        std::vector<history::RunRecord> runs = bench::SampleRuns(shape);
        {
            history::History history =
                history::History::Open("h.db", {std::chrono::milliseconds(5000), c.retention_days});
            for (const history::RunRecord& run : runs) history.Record(run);
        }
        test::ProcessResult r = RunView({"--history", "h.db", "--csv"});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        std::string expected;
        history::History::OpenToRead("h.db").WriteCsv(
            [&expected](std::string_view piece) { expected += piece; });
        EXPECT_EQ(r.out, expected) << c.name;
        std::map<std::string, std::int64_t> sums = RunSums(runs), utf8;
        for (const auto& [network, total] : sums) {
            std::string text;
            for (char byte : network) text += Cp437Glyph(static_cast<unsigned char>(byte));
            utf8[text] = total;
        }
        EXPECT_EQ(CsvSums(r.out), utf8) << c.name;
        bool folded = r.out.find("\r\n\"2026-08\",") != std::string::npos;
        EXPECT_EQ(folded, c.retention_days < 400) << c.name;
        if (c.hostile) {
            EXPECT_NE(r.out.find(",\"Tales, \"\"tall\"\" ones\","), std::string::npos);
            EXPECT_NE(r.out.find(",\"\xE2\x98\xBA\xE2\x8C\x82 \xE2\x94\x82"), std::string::npos);
        }
    }
}

TEST(HistoryCommand, ACsvThatCannotBeWrittenIsReported) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {3, kLast});
    test::ProcessResult r = test::RunProgram(
        "sh", {"-c", std::string(MARFIN_VIEW_BINARY) + " --history h.db --csv >/dev/full"},
        dir.Path());
    EXPECT_EQ(r.status, 74);
    EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << r.err;
}

// The example BBS's run as marfin --history records it (twice: the second run a repeat
// of the same import log), then the page, the bulletins of the week so far and the CSV
// from that history: each shows the run's figures as the report does.
TEST(HistoryCommand, TheFiguresOfARunThatMarfinRecorded) {
    test::ScratchDirectory dir;
    fs::copy(test::SourcePath("example/bbs"), "bbs", fs::copy_options::recursive);
    fs::copy(test::SourcePath("example/MARFIN.CFG"), "MARFIN.CFG");
    for (int run = 0; run < 2; ++run) {
        test::ProcessResult r = test::RunMarfin({"--history", "h.db", "MARFIN.CFG"}, dir.Path());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    test::ProcessResult page = RunView({"--html", "bbs/gen/NEWMAIL.ANS", "--history", "h.db"});
    ASSERT_EQ(page.status, 0) << page.err;
    for (const char* shown : {
             // The day's runs and every network's messages as the totals box has them.
             "<tfoot><tr><th scope=\"row\">30 days</th><td>1</td><td>136</td><td>268</td>"
             "<td>421</td><td>140</td><td>84</td><td>1049</td></tr></tfoot>",
             "(and 1 repeat of an import log already recorded, not counted twice)",
             // New Users, Comments To Sysop and Trivia, whose network field is empty.
             "<tr><th scope=\"row\">.DAT: the tally file for an empty network field</th>"
             "<td class=\"t\">28 <strong>Comments To Sysop</strong> 73, 29 <strong>New "
             "Users</strong> 106 and 30 <strong>Trivia</strong> 42</td><td>221</td><td>1</td>",
         }) {
        EXPECT_NE(page.out.find(shown), std::string::npos) << shown;
    }
    test::ProcessResult week =
        RunView({"--history", "h.db", "--period", "week", "--so-far", "-o", "WEEK"});
    ASSERT_EQ(week.status, 0) << week.err;
    EXPECT_NE(test::ReadBytes("WEEK.BBS").find("\xB3 All networks                 1049"),
              std::string::npos);
    test::ProcessResult csv = RunView({"--history", "h.db", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::map<std::string, std::int64_t> totals = {{"Local", 136},
                                                  {"ByteNet", 268},
                                                  {"PineNet", 421},
                                                  {"HarborLink", 140},
                                                  {"HarborLinkEU", 84}};
    EXPECT_EQ(CsvSums(csv.out), totals);
}

// The week so far against the same days of the week before, and a whole month against one
// the history began in (Oct 25): not set beside.
TEST(HistoryCommand, TheWeeksAndTheMonthsBulletins) {
    struct Case {
        std::vector<std::string> period;
        const char* as_of;
        const char* golden;
    } cases[] = {{{"week", "--so-far"}, "2026-12-23", "history/WEEK"},
                 {{"month"}, "2026-11-30", "history/MONTH"}};
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {});
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--history", "h.db", "--as-of", c.as_of,
                                         "-o",        "B",    "--period"};
        args.insert(args.end(), c.period.begin(), c.period.end());
        test::ProcessResult r = RunView(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::string plain = test::ReadBytes("B.BBS"), colour = test::ReadBytes("B.ANS");
        test::ExpectGolden(std::string(c.golden) + ".BBS", plain);
        test::ExpectGolden(std::string(c.golden) + ".ANS", colour);
        EXPECT_EQ(test::WithoutColour(colour), plain);
        std::istringstream lines(plain);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.back(), '\r');
            EXPECT_LE(line.size() - 1, 79u) << line;
        }
    }
}

unsigned ModeOf(const char* path) {
    struct stat st {};
    EXPECT_EQ(::stat(path, &st), 0);
    return st.st_mode & 07777;
}

TEST(HistoryCommand, BulletinsAreReplacedAsTheReportsAre) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {});
    // Names are looked up the DOS way: the BBS's own week.bbs is the bulletin, and it
    // keeps its mode.
    test::WriteBytes("gen/week.bbs", "old plain");
    fs::permissions("gen/week.bbs", fs::perms(0640));
    test::ProcessResult r = RunView({"--history", "h.db", "--period", "week", "-o", "GEN/WEEK"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::Listing("gen"), "WEEK.ANS week.bbs");
    EXPECT_NE(test::ReadBytes("gen/week.bbs"), "old plain");
    EXPECT_EQ(ModeOf("gen/week.bbs"), 0640u);

    // A write-protected bulletin is not replaced, and neither is the other one: both are
    // prepared before either is written.
    test::WriteBytes("gen/week.bbs", "old plain");
    fs::permissions("gen/WEEK.ANS", fs::perms(0444));
    const auto before = test::Snapshot("gen");
    r = RunView({"--history", "h.db", "--period", "week", "-o", "gen/WEEK"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "marfin-view: cannot replace weekly colour bulletin 'gen/WEEK.ANS': it is "
              "write-protected (no write permission for anyone)\n");
    EXPECT_EQ(test::Snapshot("gen"), before);
}

// Each file operation of a page with history, of the bulletins and of the CSV export,
// failing in turn or met by a stop signal: a run that meets either never ends with status
// 0, each file is the old one or the complete new one, no temporary file is left, and the
// history stays as it was.
TEST(HistoryCommand, AFaultOrAStopAtAnyFileOperationLeavesEachFileOldOrNew) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("template.db", {8, kLast});
    const std::string history_bytes = test::ReadBytes("template.db");
    struct Form {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> files;
    } forms[] = {
        {"page",
         {"--html", "N.ANS", "--history", "h.db", "-o", "www/index.html"},
         {"www/index.html"}},
        {"bulletins",
         {"--history", "h.db", "--period", "week", "-o", "www/WEEK"},
         {"www/WEEK.BBS", "www/WEEK.ANS"}},
        {"csv", {"--history", "h.db", "--csv"}, {}},
    };
    int met = 0;
    auto arrange = [&history_bytes](const Form& form) {
        fs::remove_all("www");
        fs::create_directory("www");
        test::WriteBytes("N.ANS", kReport);
        test::WriteBytes("h.db", history_bytes);
        for (const std::string& file : form.files) test::WriteBytes(file, "old");
    };
    for (const Form& form : forms) {
        std::map<std::string, std::string> made;  // each file as a run without faults makes it
        std::vector<std::string> names;
        for (const std::string& file : form.files) names.push_back(file.substr(4));
        std::sort(names.begin(), names.end());
        std::string listing;
        for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
        arrange(form);
        ASSERT_EQ(RunViewerHere(form.args, nullptr).status, 0) << form.name;
        for (const std::string& file : form.files) made[file] = test::ReadBytes(file);
        for (int signal_number : {0, SIGTERM}) {
            for (int k = 1;; ++k) {
                arrange(form);
                int seen = 0;
                InProcessRun run =
                    RunViewerHere(form.args, [&](platform::FileOp, std::string_view) {
                        if (++seen != k) return 0;
                        if (signal_number == 0) return EIO;
                        ::raise(signal_number);
                        return 0;
                    });
                std::string where = std::string(form.name) +
                                    (signal_number ? ", stop" : ", fault") + " at operation " +
                                    std::to_string(k);
                EXPECT_EQ(test::ReadBytes("h.db"), history_bytes) << where;
                EXPECT_EQ(test::Listing("www"), listing) << where;
                if (seen < k) {
                    EXPECT_EQ(run.status, 0) << where << ": " << run.err;
                    break;
                }
                ++met;
                EXPECT_EQ(run.status, signal_number ? 128 + signal_number : 1)
                    << where << ": " << run.err;
                EXPECT_EQ(run.err.rfind("marfin-view: ", 0), 0u) << where;
                for (const std::string& file : form.files) {
                    std::string now = test::ReadBytes(file);
                    EXPECT_TRUE(now == "old" || now == made[file]) << where << ": " << file;
                }
            }
        }
    }
    std::printf("file operations failed or stopped in turn: %d\n", met);
    EXPECT_GT(met, 40);
}

}  // namespace
}  // namespace marfin::view
