// The command line: options before the run parameters file, the file's name the command
// tail joined by blanks, and what is none of the usage's forms.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/history.h"

namespace marfin::run {
namespace {

std::variant<CommandLine, UsageError> Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "marfin");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, TheTailAfterTheOptionsIsTheRunParametersFile) {
    struct Case {
        std::vector<const char*> args;
        Request request;
        const char* run_parameters;
    } cases[] = {
        {{}, Request::Run, ""},
        {{"MARFIN.CFG"}, Request::Run, "MARFIN.CFG"},
        {{"c:\\bbs\\tally", "file.cfg"}, Request::Run, "c:\\bbs\\tally file.cfg"},
        {{"--", "-odd.cfg"}, Request::Run, "-odd.cfg"},
        {{"a", "-"}, Request::Run, "a -"},
        {{"-h"}, Request::Help, ""},
        {{"--version", "--help"}, Request::Help, ""},
        {{"--version"}, Request::Version, ""},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.args);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.run_parameters;
        const CommandLine& line = std::get<CommandLine>(parsed);
        EXPECT_EQ(line.request, c.request) << c.run_parameters;
        EXPECT_EQ(line.options.run_parameters, c.run_parameters);
    }
}

TEST(CommandLine, AnUnknownOrLateOptionIsAUsageError) {
    struct Case {
        std::vector<const char*> args;
        const char* cause;
    } cases[] = {
        {{"--dry-run"}, "unknown option '--dry-run'"},
        {{"-v", "MARFIN.CFG"}, "unknown option '-v'"},
        {{"MARFIN.CFG", "--dry-run"},
         "'--dry-run' comes after the run parameters file 'MARFIN.CFG': options go before it"},
        {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.cause;
        EXPECT_EQ(std::get<UsageError>(parsed).cause, c.cause);
    }
}

// One retention rule for the command line and the history: whole days, at least the
// history's least; what the command line takes, the history opens with.
TEST(CommandLine, TheRetentionPeriodIsTheHistorysRule) {
    struct Case {
        const char* days;
        int taken;  // 0: a usage error
    } cases[] = {
        {"1", 1},   {"400", 400}, {"999999", 999999}, {"0", 0}, {"030", 0}, {"-1", 0},
        {"1.5", 0}, {"", 0},      {"1000000", 0},
    };
    for (const Case& c : cases) {
        auto parsed = Parse({"--retention", c.days, "MARFIN.CFG"});
        if (c.taken == 0) {
            ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.days;
            EXPECT_EQ(std::get<UsageError>(parsed).cause,
                      "'--retention' needs a number of days, " +
                          std::to_string(history::kLeastRetentionDays) + " or more")
                << c.days;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.days;
        EXPECT_EQ(std::get<CommandLine>(parsed).options.retention_days, c.taken);
        EXPECT_GE(c.taken, history::kLeastRetentionDays);
    }
    // Without the option, the history's own default, as the usage tells it.
    auto plain = Parse({"MARFIN.CFG"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(plain));
    EXPECT_EQ(std::get<CommandLine>(plain).options.retention_days,
              history::HistoryOptions{}.retention_days);
    EXPECT_NE(Usage().find("DAYS days (" + std::to_string(history::kDefaultRetentionDays) + ")"),
              std::string_view::npos)
        << Usage();
}

}  // namespace
}  // namespace marfin::run
