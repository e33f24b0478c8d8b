// marfin-view's command line: each form with its options, and each option refused outside
// the forms that use it.
#include "view/view_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

namespace marfin::view {
namespace {

// The options of a command line, or nothing when it is a usage error.
std::variant<ViewOptions, UsageError> ParseArgs(std::vector<std::string> args) {
    // The parser is called as from a main, with the program's name first, so a lone "--csv"
    // arrives as argc 2. The name goes in before the pointers are taken, because an insertion
    // moves the strings and argv would then point at stale buffers. args is this function's own
    // copy, so the caller's table stays as it was.
    args.insert(args.begin(), "marfin-view");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseViewOptions(static_cast<int>(argv.size()), argv.data());
}

// For tests of accepted command lines: get_if gives null when the variant holds a UsageError, and
// that becomes an empty optional. The cause is lost on the way, so the tests of refusals call
// ParseArgs instead.
std::optional<ViewOptions> Parse(std::vector<std::string> args) {
    std::variant<ViewOptions, UsageError> parsed = ParseArgs(std::move(args));
    if (const ViewOptions* options = std::get_if<ViewOptions>(&parsed)) return *options;
    return std::nullopt;
}

// The table checks only which mode a command line selects, with the options in varying order to
// show that their order does not matter. The fields that the options fill are checked on separate
// command lines after the loop.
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
    // A refused row ends the test at the ASSERT, since the optional would be empty and could not
    // be dereferenced. A failure is labelled with the row's first argument only, which several
    // rows share.
    for (const Case& c : cases) {
        std::optional<ViewOptions> options = Parse(c.args);
        ASSERT_TRUE(options) << c.args[0];
        EXPECT_EQ(options->mode, c.mode) << c.args[0];
    }
    // One bulletin command line serves several checks: its period, history and output here, and
    // further down the value that shown takes when '--so-far' is absent.
    std::optional<ViewOptions> month = Parse({"--history", "h.db", "--period", "month", "-o", "M"});
    ASSERT_TRUE(month);
    EXPECT_EQ(month->period, history::PeriodKind::Month);
    EXPECT_EQ(month->history, "h.db");
    EXPECT_EQ(month->output, "M");
    EXPECT_EQ(Parse({"--html", "N.ANS", "--as-of", "2026-12-23", "--history", "h"})->as_of,
              "2026-12-23");
    // month was parsed without '--so-far', so this pins the default; the next check gives the
    // option and expects the other value.
    EXPECT_EQ(month->shown, history::PeriodShown::LastComplete);
    EXPECT_EQ(Parse({"--history", "h", "--period", "week", "-o", "W", "--so-far"})->shown,
              history::PeriodShown::SoFar);
    // Both windows are compared as text. Likewise the table above accepts "x" for '--as-of', so a
    // value that parses here is not yet known to be a valid number or date.
    std::optional<ViewOptions> windows =
        Parse({"--html", "N.ANS", "--history", "h", "--days", "x", "--dormant-days", "7"});
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->days, "x");  // read, and refused with its cause, by the viewer
    EXPECT_EQ(windows->dormant_days, "7");
}

// Each refusal names its cause, as marfin's do.
TEST(ViewOptions, AnOptionOutsideItsFormsIsAUsageErrorWithItsCause) {
    // The terminal view is what remains when no form's option is given, so its messages name it by
    // the options that are absent. The rows that expect this wording share it here, and a change
    // to it needs only one edit.
    const char* const terminal = "the terminal view (no '--html', '--json', '--period' or '--csv')";
    // Each cause is compared whole, so the rows also fix which refusal wins when more than one
    // could apply. '--as-of' without '--history' is reported as not going with the terminal view,
    // but with '--html', which can use it, as needing '--history'.
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    } cases[] = {
        {{}, std::string(terminal) + " needs a REPORT"},
        {{"--html"}, "'--html' needs a REPORT"},
        {{"N.ANS", "--history", "h.db"}, "'--history' does not go with " + std::string(terminal)},
        {{"N.ANS", "--as-of", "2026-12-23"}, "'--as-of' does not go with " + std::string(terminal)},
        {{"--html", "N.ANS", "--as-of", "2026-12-23"}, "'--as-of' needs '--history'"},
        {{"--history", "h.db"}, std::string(terminal) + " needs a REPORT"},  // nothing to do
        {{"--history", "h.db", "--period", "week"}, "'--period' needs '-o'"},
        {{"--history", "h.db", "--period", "day", "-o", "B"},
         "'--period' takes week or month, not 'day'"},
        {{"--period", "week", "-o", "B"}, "'--period' needs '--history'"},
        {{"--history", "h.db", "--period", "week", "-o", "B", "N.ANS"},
         "a REPORT does not go with '--period'"},
        {{"--history", "h.db", "--period", "week", "-o", "B", "--title", "T"},
         "'--title' does not go with '--period'"},
        {{"--html", "N.ANS", "--history", "h.db", "--period", "week", "-o", "B"},
         "'--html', '--json', '--period' and '--csv' are forms of their own: give one"},
        {{"--history", "h.db", "--csv", "--html", "N.ANS"},
         "'--html', '--json', '--period' and '--csv' are forms of their own: give one"},
        {{"--history", "h.db", "--csv", "-o", "out.csv"}, "'-o' does not go with '--csv'"},
        {{"--history", "h.db", "--csv", "--as-of", "2026-12-23"},
         "'--as-of' does not go with '--csv'"},  // the whole history
        {{"--history", "h.db", "--csv", "N.ANS"}, "a REPORT does not go with '--csv'"},
        {{"--csv"}, "'--csv' needs '--history'"},
        {{"--html", "N.ANS", "--history"}, "'--history' needs a value"},
        {{"--html", "N.ANS", "--colour"}, "unknown option '--colour'"},
        {{"--html", "N.ANS", "O.ANS"},
         "'O.ANS' is a second REPORT after 'N.ANS': marfin-view takes one"},
        {{"--html", "N.ANS", "--so-far"}, "'--so-far' does not go with '--html'"},  // bulletins'
        {{"--history", "h.db", "--csv", "--so-far"}, "'--so-far' does not go with '--csv'"},
        {{"--html", "N.ANS", "--days", "30"}, "'--days' needs '--history'"},
        {{"--history", "h.db", "--period", "week", "--days", "30", "-o", "B"},
         "'--days' does not go with '--period'"},  // the page's and the document's
        {{"--history", "h.db", "--csv", "--dormant-days", "90"},
         "'--dormant-days' does not go with '--csv'"},
        {{"--html", "N.ANS", "--history", "h.db", "--days"}, "'--days' needs a value"},
        {{"--json"}, "'--json' needs '--history'"},
        {{"--history", "h.db", "--json", "N.ANS"}, "a REPORT does not go with '--json'"},
        {{"--history", "h.db", "--json", "--title", "T"}, "'--title' does not go with '--json'"},
    };
    for (const Case& c : cases) {
        // The label is the whole command line, because many rows start with the same argument:
        // "--html N.ANS --so-far " tells its row apart from the others with '--html'. The row
        // without arguments gives an empty label.
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        std::variant<ViewOptions, UsageError> parsed = ParseArgs(c.args);
        // The ASSERT must come before std::get, which throws if the variant holds ViewOptions. An
        // option accepted by mistake thus fails with its command line shown, and ends the test
        // there, while a wrong cause lets the remaining rows run.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << shown;
        EXPECT_EQ(std::get<UsageError>(parsed).cause, c.cause) << shown;
    }
}

}  // namespace
}  // namespace marfin::view
