// marfin-view --json: the page's sections as one JSON document, read back with a JSON
// parser: every section there in the page's order, its figures those of the page's own
// queries, a span the history holds only in part null, names as text whatever bytes a
// sysop wrote into the history, and -o replacing a file as a page is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "history/history.h"
#include "history/history_fixture.h"
#include "sample_history.h"
#include "support/files.h"
#include "support/process.h"
#include "view/history_sections.h"

namespace marfin::view {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The day the document is expected to be as of when no --as-of is given, so the expected figures
// below are queried as of the same day.
const history::Date kLast = *history::ParseDate("2026-12-23");

// The program starts in the test's current directory, so a relative name such as h.db means the
// same file to both.
test::ProcessResult RunView(const std::vector<std::string>& args) {
    return test::RunProgram(MARFIN_VIEW_BINARY, args, fs::current_path());
}

// Anything on standard error fails the test even at status 0. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value; output that is no JSON makes the parser
// throw, which fails the test too.
Json Document(const std::vector<std::string>& args) {
    test::ProcessResult r = RunView(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return Json::parse(r.out);
}

// Figures that a query can give are compared with ReadPageHistory on the same history; the fixed
// numbers are the sample history's own and change with it.
TEST(HistoryJson, TheSectionsInThePagesOrderWithThePagesFigures) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {});
    Json document = Document({"--history", "h.db", "--json"});
    // The order can be checked only because ordered_json keeps keys as they were read;
    // nlohmann::json would sort them.
    std::vector<std::string> keys;
    for (const auto& item : document.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"as_of", "history", "window", "networks",
                                              "silent_feeds", "days", "comparisons", "months",
                                              "unlisted_mail", "busiest_conferences",
                                              "new_conferences", "busiest_days", "dormant"}));

    PageHistory page = ReadPageHistory(history::History::OpenToRead("h.db"), kLast);
    EXPECT_EQ(document["as_of"], "2026-12-23");
    EXPECT_EQ(document["history"]["runs"], page.coverage.runs);
    EXPECT_EQ(document["history"]["first_run"], "2026-10-25");
    EXPECT_EQ(document["networks"],
              (Json{"Local", "ByteNet", "PineNet", "HarborLink", "HarborLinkEU"}));
    EXPECT_EQ(document["silent_feeds"][0]["network"], "HarborLinkEU");
    EXPECT_EQ(document["silent_feeds"][0]["last_mail"], "2026-12-19");

    // Every day's figure, and the day without a run.
    ASSERT_EQ(document["days"].size(), 30u);
    // Both sides run from the oldest day to the newest: index 0 is 2026-11-24 and index 29 is
    // 2026-12-23, which puts 2026-12-11 at index 17.
    for (std::size_t day = 0; day < 30; ++day) {
        const Json& shown = document["days"][day];
        EXPECT_EQ(shown["runs"], page.daily.runs[day]);
        // The day's total is added up here from the networks, so "all" is held against its parts
        // and not against another total.
        std::int64_t all = 0;
        for (const history::NetworkDays& n : page.daily.networks) {
            EXPECT_EQ(shown["messages"][n.network], n.messages[day]) << day;
            all += n.messages[day];
        }
        EXPECT_EQ(shown["all"], all);
    }
    EXPECT_EQ(document["days"][17]["date"], "2026-12-11");
    EXPECT_EQ(document["days"][17]["runs"], 0);

    // 2026-12-23 is a Wednesday, so the week so far is Monday the 21st to the 23rd, and it is set
    // beside the 14th to the 16th.
    const Json& week = document["comparisons"]["week"];
    EXPECT_EQ(week["so_far"], true);
    EXPECT_EQ(week["previous"]["last"], "2026-12-16");
    // The feed's last mail was on the 19th, so this week has 0 against 29: a difference of -29,
    // which is -100 percent. Objects of ordered_json are equal only with their keys in the same
    // order, so the order within an entry is checked as well.
    EXPECT_EQ(week["networks"][4], (Json{{"network", "HarborLinkEU"},
                                         {"current", 0},
                                         {"previous", 29},
                                         {"difference", -29},
                                         {"percent", -100.0},
                                         {"first_mail", false}}));
    EXPECT_EQ(week["all"]["current"], page.compared.week.all.current);

    // Twelve months end with the as-of month, so index 0 is January 2026. October (9) is the month
    // the history began in, September (8) lies wholly before it, November (10) is complete and
    // December (11) is still running.
    const Json& months = document["months"];
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[9]["month"], "2026-10");
    EXPECT_EQ(months[8]["before_history"], true);
    EXPECT_EQ(months[10]["all"], 3392);
    EXPECT_EQ(months[11]["so_far"], true);

    const Json& unshown = document["unlisted_mail"]["unshown_tallies"][0];
    EXPECT_EQ(unshown["file"], ".DAT");
    EXPECT_EQ(unshown["meaning"], "the tally file for an empty network field");
    EXPECT_EQ(unshown["conferences"][0],
              (Json{{"number", 29}, {"name", "New Users"}, {"network", ""}, {"messages", 138}}));
    EXPECT_EQ(document["unlisted_mail"]["unknown_names"][0]["fixed"], true);
    EXPECT_EQ(document["busiest_conferences"]["conferences"][0]["name"], "Cooking");
    EXPECT_EQ(document["busiest_days"][0],
              (Json{{"date", "2026-12-18"}, {"runs", 2}, {"messages", 166}}));
    // From 2026-10-25 to 2026-12-23 the history holds 60 days, fewer than the 90 that the dormant
    // section asks for, so it cannot cover them.
    EXPECT_EQ(document["dormant"]["covered"], false);
    EXPECT_EQ(document["dormant"]["days"], 90);

    // The windows' options as the page takes them, and --as-of.
    Json short_window = Document({"--history", "h.db", "--json", "--days", "7", "--dormant-days",
                                  "30", "--as-of", "2026-12-20"});
    // Both ends count: the 14th to the 20th is 7 days.
    EXPECT_EQ(short_window["window"],
              (Json{{"first", "2026-12-14"}, {"last", "2026-12-20"}, {"days", 7}}));
    EXPECT_EQ(short_window["dormant"]["conferences"][0]["name"], "Harbor Archive");
}

// Where the history began inside the span before, there is no figure to set beside.
TEST(HistoryJson, ASpanBeforeTheHistoryIsNull) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {});
    // 2026-11-01 is a Sunday, so its week from October 26 is complete and not "so far". The week
    // before, October 19 to 25, has only its last day in the history.
    Json document = Document({"--history", "h.db", "--json", "--as-of", "2026-11-01"});
    const Json& week = document["comparisons"]["week"];
    EXPECT_EQ(week["so_far"], false);
    EXPECT_EQ(week["history_begins"], "2026-10-25");
    // One day's mail must not pass for a week's, so the previous figure is null, and so are the
    // two derived from it; the current week keeps its figure.
    EXPECT_TRUE(week["all"]["previous"].is_null());
    EXPECT_TRUE(week["all"]["difference"].is_null());
    EXPECT_TRUE(week["all"]["percent"].is_null());
    EXPECT_GT(week["all"]["current"], 0);
    // The 30 days begin on October 3, so October 25, the first day of the history, is at index 22.
    EXPECT_EQ(document["days"][0]["before_history"], true);
    EXPECT_EQ(document["days"][22]["date"], "2026-10-25");
    EXPECT_EQ(document["days"][22]["before_history"], false);
}

// Names as the history holds them, a control character escaped by the JSON writer; a byte
// that is no UTF-8, which only a hand can have put there, is U+FFFD.
TEST(HistoryJson, NamesAreTextWhateverTheHistoryHolds) {
    test::ScratchDirectory dir;
    {
        // The inner block closes this history before the statement below changes the same file.
        history::History history = history::History::Open("h.db");
        // The byte 84 is a-umlaut in code page 437; the document must give it as the UTF-8 bytes
        // C3 A4.
        history.Record(test::RunOfMail(
            "2026-12-23 03:00", {{"Local", 1, "M\x84rchen \"q\"", 5}, {"Local", 2, "Plain", 3}},
            {"Local"}));
    }
    // Written by SQL, past Record: the cast keeps the byte FF as it is, and char(27) is the escape
    // character.
    test::Sql("h.db",
              "UPDATE conferences SET name = 'By ' || char(27) || 'hand' || "
              "CAST(X'FF' AS TEXT) WHERE number = 2");
    test::ProcessResult r = RunView({"--history", "h.db", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The escape is looked for in the raw output, since after parsing it is a single control
    // character again. EF BF BD is U+FFFD in UTF-8.
    EXPECT_NE(r.out.find("\"By \\u001bhand\xEF\xBF\xBD\""), std::string::npos) << r.out;
    Json document = Json::parse(r.out);
    const Json& busiest = document["busiest_conferences"]["conferences"];
    ASSERT_EQ(busiest.size(), 2u);
    // The busiest comes first: 5 messages against 3.
    EXPECT_EQ(busiest[0]["name"], "M\xC3\xA4rchen \"q\"");
    EXPECT_EQ(busiest[1]["name"], "By \x1bhand\xEF\xBF\xBD");
}

// What goes to standard output is the measure for the file: -o must write the same bytes and print
// nothing.
TEST(HistoryJson, WithOutputTheFileIsReplacedAsAPageIs) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", {3, kLast});
    test::ProcessResult out = RunView({"--history", "h.db", "--json"});
    ASSERT_EQ(out.status, 0) << out.err;
    test::WriteBytes("www/trends.json", "old");
    // A mode set by hand, to show that the new file takes over the old one's.
    fs::permissions("www/trends.json", fs::perms(0640));
    test::ProcessResult file = RunView({"--history", "h.db", "--json", "-o", "www/trends.json"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out + file.err, "");
    EXPECT_EQ(test::ReadBytes("www/trends.json"), out.out);
    EXPECT_EQ(fs::status("www/trends.json").permissions() & fs::perms::all, fs::perms(0640));
    // No temporary file may stay beside the document. The directory below is made only after this
    // check, or it would be listed too.
    EXPECT_EQ(test::Listing("www"), "trends.json");
    // A directory in the output's place cannot be replaced; the run ends with status 1 and names
    // the output by its kind and path.
    fs::create_directory("www/dir.json");
    test::ProcessResult refused = RunView({"--history", "h.db", "--json", "-o", "www/dir.json"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("JSON document 'www/dir.json'"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace marfin::view
