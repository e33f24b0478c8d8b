// Folding and the CSV export: past the retention period only the month rows of the
// conferences stay, without changing any total (per conference, per network, per month), a
// run recorded late into a folded month is folded at once, and the CSV's lines add up to the
// history's sums.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"

namespace marfin {
namespace {

using history::History;
using history::RunRecord;

// Rows of a query by hand, each as "a|b|c".
std::vector<std::string> Rows(const std::string& path, const char* sql) {
    return test::Rows(path, sql, 3);
}

std::vector<RunRecord> DailyRuns(int days) {
    std::vector<RunRecord> runs;
    for (int day = 0; day < days; ++day) {
        auto date = history::DateText(*history::ParseDate("2026-01-01") + std::chrono::days{day});
        runs.push_back(test::SampleRun(date + " 03:00", static_cast<std::uint32_t>(day + 1)));
    }
    return runs;
}

TEST(HistoryFolding, FoldingKeepsEveryTotal) {
    test::ScratchDirectory dir;
    std::vector<RunRecord> runs = DailyRuns(150);
    {
        History folded = History::Open("folded.db", {std::chrono::milliseconds(5000), 30});
        History whole = History::Open("whole.db", {std::chrono::milliseconds(5000), 100000});
        for (const RunRecord& run : runs) {
            folded.Record(run);
            whole.Record(run);
        }
    }
    // Newest run 2026-05-30, less 30 days is 2026-04-30: January to March are folded, and
    // only they have month rows.
    EXPECT_EQ(Rows("folded.db", "SELECT key, value, '' FROM store ORDER BY key"),
              (std::vector<std::string>{"folded_before|2026-04|"}));
    EXPECT_EQ(Rows("folded.db",
                   "SELECT group_concat(month, ' '), '', '' FROM "
                   "(SELECT DISTINCT month FROM month_conferences ORDER BY month)"),
              std::vector<std::string>{"2026-01 2026-02 2026-03||"});
    EXPECT_EQ(Rows("whole.db", "SELECT count(*), '', '' FROM month_conferences"),
              std::vector<std::string>{"0||"});
    EXPECT_EQ(Rows("folded.db",
                   "SELECT count(*), min(stamp) >= '2026-04', '' FROM runs r "
                   "WHERE EXISTS (SELECT 1 FROM run_conferences c WHERE c.run_id = r.run_id)"),
              std::vector<std::string>{"60|1|"});
    const char* queries[] = {
        "SELECT number, name, sum(messages) FROM conference_mail GROUP BY 1, 2 ORDER BY 1, 2",
        "SELECT network, sum(messages), '' FROM conference_mail GROUP BY network ORDER BY 1",
        "SELECT substr(stamp, 1, 7), sum(messages), '' FROM conference_mail GROUP BY 1 ORDER BY 1",
        "SELECT network, sum(messages), count(*) FROM network_totals GROUP BY network ORDER BY 1",
    };
    for (const char* query : queries)
        EXPECT_EQ(Rows("folded.db", query), Rows("whole.db", query)) << query;
    EXPECT_EQ(test::SumsOf("folded.db"), test::SumsOf(runs));
    EXPECT_EQ(test::SumsOf("whole.db"), test::SumsOf(runs));
    // The folded history keeps fewer rows: it uses fewer pages (those its folds freed are
    // used again by later runs).
    auto used = [](const char* path) {
        return std::stoll(test::Rows(path,
                                     "SELECT (SELECT page_count FROM pragma_page_count) - "
                                     "(SELECT freelist_count FROM pragma_freelist_count)")[0]);
    };
    EXPECT_LT(used("folded.db"), used("whole.db"));
}

TEST(HistoryFolding, ARunRecordedLateIntoAFoldedMonthIsFoldedAtOnce) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db", {std::chrono::milliseconds(5000), 30});
    std::vector<RunRecord> runs = DailyRuns(100);
    for (const RunRecord& run : runs) history.Record(run);
    RunRecord late = test::SampleRun("2026-01-15 12:00", 999);
    history.Record(late);
    runs.push_back(late);
    EXPECT_EQ(Rows("h.db",
                   "SELECT count(*), '', '' FROM run_conferences c JOIN runs r USING (run_id) "
                   "WHERE r.stamp < '2026-03'"),
              std::vector<std::string>{"0||"});
    EXPECT_EQ(test::SumsOf("h.db"), test::SumsOf(runs));
    // A later, longer retention period leaves the folded months folded.
    History longer = History::Open("h.db", {std::chrono::milliseconds(5000), 1000});
    longer.Record(test::SampleRun("2026-02-10 12:00", 1000));
    EXPECT_EQ(Rows("h.db",
                   "SELECT count(*), '', '' FROM run_conferences c JOIN runs r USING (run_id) "
                   "WHERE r.stamp < '2026-03'"),
              std::vector<std::string>{"0||"});
}

// Past the retention period a window gets conference figures only from months it holds
// whole, and says so; the network figures are per run and whole everywhere.
TEST(HistoryFolding, WindowsIntoFoldedMonthsSayTheyArePartial) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db", {std::chrono::milliseconds(5000), 30});
    std::vector<RunRecord> runs = DailyRuns(100);           // 2026-01-01 to 2026-04-10: January and
    for (const RunRecord& run : runs) history.Record(run);  // February are folded
    auto day = [](const char* text) { return *history::ParseDate(text); };
    std::int64_t february = 0;
    for (const RunRecord& run : runs) {
        if (run.stamp.rfind("2026-02", 0) == 0) february += test::ConferenceMessages(run);
    }

    history::PeriodReport month = history.Period(history::PeriodKind::Month, day("2026-02-28"));
    EXPECT_FALSE(month.partial);
    std::int64_t listed = 0;
    for (const auto& network : month.networks) {
        for (const auto& conference : network.conferences) listed += conference.messages;
    }
    EXPECT_EQ(listed, february);
    EXPECT_EQ(month.compared.all.current, february);  // the sample's totals match its conferences

    history::PeriodReport week =
        history.Period(history::PeriodKind::Week, day("2026-02-11"), history::PeriodShown::SoFar);
    EXPECT_TRUE(week.partial);
    for (const auto& network : week.networks) EXPECT_TRUE(network.conferences.empty());
    EXPECT_GT(week.compared.all.current, 0);

    EXPECT_TRUE(history.Busiest(day("2026-02-20")).partial);
    EXPECT_TRUE(history.Busiest(day("2026-02-20")).conferences.empty());
    EXPECT_FALSE(history.Busiest(day("2026-04-10")).partial);
}

TEST(HistoryFolding, TheFileGrowsByRowsOfAFewBytes) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    RunRecord run = test::SampleRun("2026-01-01 03:00", 1);
    run.conferences.clear();
    for (int number = 1; number <= 300; ++number) {
        run.conferences.push_back(
            {number, "Conference " + std::to_string(number), "ByteNet", 1 + number % 9});
    }
    auto empty = std::filesystem::file_size("h.db");
    for (int day = 0; day < 30; ++day) {
        run.stamp = history::DateText(*history::ParseDate("2026-01-01") + std::chrono::days{day}) +
                    " 03:00";
        run.log_size = static_cast<std::uint64_t>(day);
        history.Record(run);
    }
    // 9,000 conference rows and 90 totals lines, the names stored once: well under 20 bytes
    // a row (the large board's year needs under 18 to stay within 64 MiB).
    auto grown = std::filesystem::file_size("h.db") - empty;
    EXPECT_LT(grown, 9000u * 20 + 300u * 60);
}

// The CSV, read back: its header, and per (date, network, number, name) its messages.
struct Csv {
    std::string header;
    std::vector<std::string> lines;
    std::int64_t messages = 0;
};

const std::string kCsvHeader = "date,network,conference,name,messages\r\n";

std::string CsvText(const History& history) {
    std::string text;
    history.WriteCsv([&text](std::string_view piece) { text += piece; });
    return text;
}

Csv ReadCsv(const History& history) {
    std::string text = CsvText(history);
    Csv csv;
    std::size_t at = text.find("\r\n");
    csv.header = text.substr(0, at);
    for (at += 2; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        csv.lines.push_back(line);
        csv.messages += std::stoll(line.substr(line.rfind(',') + 1));
        at = end + 2;
    }
    return csv;
}

TEST(HistoryCsv, OneLinePerConferencePerDayAndPerFoldedMonth) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db", {std::chrono::milliseconds(5000), 30});
    std::vector<RunRecord> runs = DailyRuns(100);
    RunRecord second = test::SampleRun("2026-04-10 15:00", 5000);  // a second run on the 10th
    runs.push_back(second);
    for (const RunRecord& run : runs) history.Record(run);
    Csv csv = ReadCsv(history);
    EXPECT_EQ(csv.header, "date,network,conference,name,messages");
    EXPECT_EQ(csv.messages, test::SumsOf("h.db").conference_messages);
    EXPECT_EQ(csv.messages, test::SumsOf(runs).conference_messages);
    // Folded months first ("2026-01"), then days; by network, then number.
    ASSERT_FALSE(csv.lines.empty());
    EXPECT_EQ(csv.lines.front().substr(0, 10), "\"2026-01\",");
    EXPECT_EQ(csv.lines.back().substr(0, 13), "\"2026-04-10\",");
    std::vector<std::string> sorted = csv.lines;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, csv.lines);
    // The two runs of 2026-04-10 are one line per conference.
    std::int64_t on_the_10th = 0;
    std::map<std::string, int> lines_of;
    for (const std::string& line : csv.lines) {
        if (line.rfind("\"2026-04-10\",", 0) != 0) continue;
        on_the_10th += std::stoll(line.substr(line.rfind(',') + 1));
        ++lines_of[line.substr(0, line.rfind(','))];
    }
    EXPECT_EQ(on_the_10th, test::ConferenceMessages(runs[99]) + test::ConferenceMessages(second));
    for (const auto& [key, count] : lines_of) EXPECT_EQ(count, 1) << key;
}

// Every text field is quoted (its quotes doubled, as RFC 4180 has it), and one that a
// spreadsheet would take for a formula begins with a single quote inside the quotes (as
// OWASP's guidance on CSV injection has it): before, names beginning =, +, - or @ reached
// a spreadsheet as formulas, and a crafted date added a line of its own.
TEST(HistoryCsv, EveryTextIsAQuotedFieldAndNoneAFormula) {
    struct Case {
        const char* name;
        std::string network, conference;  // as the BBS has them: code page 437
        std::string line;                 // after the date, as the CSV has it
        const char* stored = nullptr;     // the conference's name written by hand (SQL)
    };
    const Case cases[] = {
        {"plain", "Net", "Plain", "\"Net\",3,\"Plain\",1"},
        {"a comma and quotes", "Net,Work", "Fishing, \"Tales\"",
         "\"Net,Work\",3,\"Fishing, \"\"Tales\"\"\",1"},
        {"code page 437 letters and a control byte", "Net", "M\x84rchen \x01 Caf\x82",
         "\"Net\",3,\"M\xC3\xA4rchen \xE2\x98\xBA Caf\xC3\xA9\",1"},
        {"a formula", "Net", "=HYPERLINK(\"x\")", "\"Net\",3,\"'=HYPERLINK(\"\"x\"\")\",1"},
        {"a plus", "+Net", "+1", "\"'+Net\",3,\"'+1\",1"},
        {"a minus", "Net", "-2+3", "\"Net\",3,\"'-2+3\",1"},
        {"an at sign", "@SUM(1)", "Chat", "\"'@SUM(1)\",3,\"Chat\",1"},
        {"a formula further in", "Net", "A=B", "\"Net\",3,\"A=B\",1"},
        {"an empty network field", "", "Quiet", "\"\",3,\"Quiet\",1"},
        // A recording stores the BBS's control bytes as their glyphs: these are by hand.
        {"a tab", "Net", "x", "\"Net\",3,\"'\tTabbed\",1", "char(9) || 'Tabbed'"},
        {"a CR and a line end", "Net", "x", "\"Net\",3,\"'\r\n=1,2\",1", "char(13, 10) || '=1,2'"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        History history = History::Open("h.db");
        RunRecord run = test::SampleRun("2026-12-23 14:05", 1);
        run.networks = {{c.network, 1, 1, 1}};
        run.conferences = {{3, c.conference, c.network, 1}};
        history.Record(run);
        if (c.stored) {
            test::Sql("h.db", ("UPDATE conferences SET name = " + std::string(c.stored)).c_str());
        }
        EXPECT_EQ(CsvText(history), kCsvHeader + "\"2026-12-23\"," + c.line + "\r\n") << c.name;
    }
    // A stamp written by hand to end its line and begin another.
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(test::RunOfMail("2026-12-23 14:05", {{"Local", 1, "Main", 4}}));
    test::Sql("h.db", "UPDATE runs SET stamp = char(13, 10) || '=1,2,3' || stamp");
    EXPECT_EQ(CsvText(history), kCsvHeader + "\"'\r\n=1,2,320\",\"Local\",1,\"Main\",4\r\n");
}

TEST(HistoryCsv, AnEmptyHistoryIsItsHeader) {
    test::ScratchDirectory dir;
    EXPECT_EQ(CsvText(History::Open("h.db")), kCsvHeader);
}

}  // namespace
}  // namespace marfin
