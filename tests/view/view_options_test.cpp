// marfin-view's command line: each form with its options, and each option refused outside
// the forms that use it.
#include "view/view_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace marfin::view {
namespace {

std::optional<ViewOptions> Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "marfin-view");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseViewOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(ViewOptions, EachFormOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        ViewMode mode;
    } cases[] = {
        {{"N.ANS"}, ViewMode::Terminal},
        {{"--html", "N.ANS"}, ViewMode::Page},
        {{"N.ANS", "--html", "-o", "p.html", "--title", "T"}, ViewMode::Page},
        {{"--html", "N.ANS", "--history", "h.db"}, ViewMode::Page},
        {{"--html", "N.ANS", "--history", "h.db", "--as-of", "2026-12-23"}, ViewMode::Page},
        {{"--history", "h.db", "--period", "week", "-o", "gen/WEEK"}, ViewMode::Bulletins},
        {{"--period", "month", "--as-of", "x", "-o", "M", "--history", "h.db"},
         ViewMode::Bulletins},
        {{"--history", "h.db", "--period", "week", "--so-far", "-o", "W"}, ViewMode::Bulletins},
        {{"--html", "N.ANS", "--history", "h.db", "--days", "90", "--dormant-days", "365"},
         ViewMode::Page},
        {{"--history", "h.db", "--json"}, ViewMode::Json},
        {{"--json", "--history", "h.db", "-o", "t.json", "--as-of", "2026-12-23", "--days", "7",
          "--dormant-days", "30"},
         ViewMode::Json},
        {{"--history", "h.db", "--csv"}, ViewMode::Csv},
    };
    for (const Case& c : cases) {
        std::optional<ViewOptions> options = Parse(c.args);
        ASSERT_TRUE(options) << c.args[0];
        EXPECT_EQ(options->mode, c.mode) << c.args[0];
    }
    std::optional<ViewOptions> month = Parse({"--history", "h.db", "--period", "month", "-o", "M"});
    ASSERT_TRUE(month);
    EXPECT_EQ(month->period, history::PeriodKind::Month);
    EXPECT_EQ(month->history, "h.db");
    EXPECT_EQ(month->output, "M");
    EXPECT_EQ(Parse({"--html", "N.ANS", "--as-of", "2026-12-23", "--history", "h"})->as_of,
              "2026-12-23");
    EXPECT_EQ(month->shown, history::PeriodShown::LastComplete);
    EXPECT_EQ(Parse({"--history", "h", "--period", "week", "-o", "W", "--so-far"})->shown,
              history::PeriodShown::SoFar);
    std::optional<ViewOptions> windows =
        Parse({"--html", "N.ANS", "--history", "h", "--days", "x", "--dormant-days", "7"});
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->days, "x");  // read, and refused with its cause, by the viewer
    EXPECT_EQ(windows->dormant_days, "7");
}

TEST(ViewOptions, AnOptionOutsideItsFormsIsAUsageError) {
    const std::vector<std::string> refused[] = {
        {},
        {"--html"},
        {"N.ANS", "--history", "h.db"},  // the terminal view
        {"N.ANS", "--as-of", "2026-12-23"},
        {"--html", "N.ANS", "--as-of", "2026-12-23"},                   // no history to date
        {"--history", "h.db"},                                          // nothing to do
        {"--history", "h.db", "--period", "week"},                      // no base
        {"--history", "h.db", "--period", "day", "-o", "B"},            // no such period
        {"--period", "week", "-o", "B"},                                // no history
        {"--history", "h.db", "--period", "week", "-o", "B", "N.ANS"},  // a report
        {"--history", "h.db", "--period", "week", "-o", "B", "--title", "T"},
        {"--html", "N.ANS", "--history", "h.db", "--period", "week", "-o", "B"},
        {"--history", "h.db", "--csv", "-o", "out.csv"},          // to standard output
        {"--history", "h.db", "--csv", "--as-of", "2026-12-23"},  // the whole history
        {"--history", "h.db", "--csv", "N.ANS"},
        {"--history", "h.db", "--csv", "--html", "N.ANS"},
        {"--csv"},
        {"--html", "N.ANS", "--history"},  // a value missing
        {"--html", "N.ANS", "--colour"},
        {"--html", "N.ANS", "--so-far"},  // the bulletins' only
        {"--history", "h.db", "--csv", "--so-far"},
        {"--html", "N.ANS", "--days", "30"},                                   // no history
        {"--history", "h.db", "--period", "week", "--days", "30", "-o", "B"},  // the page's
        {"--history", "h.db", "--csv", "--dormant-days", "90"},
        {"--html", "N.ANS", "--history", "h.db", "--days"},  // a value missing
    };
    for (const std::vector<std::string>& args : refused) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        EXPECT_FALSE(Parse(args)) << shown;
    }
}

}  // namespace
}  // namespace marfin::view
