// A recording killed with SIGKILL at each of its file-changing system calls (before the
// call and just after it), or stopped there by SIGINT: the history that the next run opens
// is whole and holds the run entirely or not at all, and recording it again completes it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"
#include "support/process.h"
#include "support/traced_process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using history::History;
using history::RunRecord;

// The run, dated in the month of the earlier runs, or as the first of the next month (whose
// recording sums the month before).
constexpr const char* kStamps[] = {"2026-12-05 03:00", "2027-01-05 03:00"};
constexpr std::uint32_t kSeed = 4;

std::vector<RunRecord> Earlier() {
    std::vector<RunRecord> runs;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        runs.push_back(test::SampleRun("2026-12-0" + std::to_string(seed) + " 03:00", seed));
    }
    return runs;
}

std::vector<RunRecord> WithTheRun() {
    std::vector<RunRecord> runs = Earlier();
    runs.push_back(test::SampleRun("", kSeed));  // the sums do not depend on its date
    return runs;
}

// The history before the run, put in place afresh (and no journal beside it).
void PutEarlierHistory(const std::string& bytes) {
    fs::remove("h.db-journal");
    test::WriteBytes("h.db", bytes);
}

// Opens the history as the next run does (a journal left is rolled back) and says whether
// the run is in it; the history must be one of the two whole states.
bool RecordedAfterRecovery() {
    History::Open("h.db");
    test::HistorySums sums = test::SumsOf("h.db");
    bool recorded = sums.runs == 4;
    EXPECT_EQ(sums, test::SumsOf(recorded ? WithTheRun() : Earlier()));
    return recorded;
}

// How a recording is broken off at a file-changing call: killed just before it or just after
// it, or stopped by SIGINT there.
struct BreakOff {
    const char* name;
    const char* test_name;
    bool after;
    int signal;
};

std::ostream& operator<<(std::ostream& out, const BreakOff& how) { return out << how.name; }

class HistoryKill : public ::testing::TestWithParam<BreakOff> {
protected:
    void SetUp() override {
        {
            History history = History::Open("h.db");
            for (const RunRecord& run : Earlier()) history.Record(run);
        }
        earlier_ = test::ReadBytes("h.db");
    }
    static std::vector<std::string> Args(const char* stamp) {
        return {"h.db", stamp, std::to_string(kSeed)};
    }
    test::ScratchDirectory dir_;
    std::string earlier_;
};

// Broken off at each file operation, the run is whole in the history or absent from it, and
// recording it again completes it; a stop leaves it out unless it came after the last of
// them, and breaks off all but the last few.
TEST_P(HistoryKill, BrokenOffAtEachFileOperationTheRunIsWholeOrAbsent) {
    const BreakOff& how = GetParam();
    for (const char* stamp : kStamps) {
        SCOPED_TRACE(stamp);
        const std::vector<std::string> args = Args(stamp);
        PutEarlierHistory(earlier_);
        test::TracedRun whole = test::RunKilledAt(HISTORY_RECORD_BINARY, args, ".", {});
        ASSERT_EQ(whole.status, 0);
        long stopped = 0;
        for (long call = 1; call <= whole.changing_calls; ++call) {
            SCOPED_TRACE(std::string(how.name) + " file-changing call " + std::to_string(call) +
                         " of " + std::to_string(whole.changing_calls));
            PutEarlierHistory(earlier_);
            bool recorded;
            if (how.signal == SIGKILL) {
                test::TracedRun run =
                    test::RunKilledAt(HISTORY_RECORD_BINARY, args, ".", {call, how.after});
                ASSERT_TRUE(run.killed);
                recorded = RecordedAfterRecovery();
            } else {
                test::SignalPlan plan;
                plan.points = {{call, how.after, how.signal}};
                test::SignalledRun run =
                    test::RunSignalledAt(HISTORY_RECORD_BINARY, args, ".", plan);
                recorded = RecordedAfterRecovery();
                EXPECT_TRUE(run.status == 128 + how.signal || run.status == 0) << run.status;
                EXPECT_EQ(recorded, run.status == 0);
                stopped += run.status == 128 + how.signal;
            }
            auto again = test::RunProgram(HISTORY_RECORD_BINARY, args, ".");
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(again.out, recorded ? "repeat\n" : "new\n");
            EXPECT_EQ(test::SumsOf("h.db").runs, 4);
        }
        if (how.signal != SIGKILL) {
            EXPECT_GT(stopped, whole.changing_calls / 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, HistoryKill,
    ::testing::Values(BreakOff{"killed before", "KilledBefore", false, SIGKILL},
                      BreakOff{"killed after", "KilledAfter", true, SIGKILL},
                      BreakOff{"stopped by SIGINT at", "StoppedBySigint", false, SIGINT}),
    [](const auto& each) { return std::string(each.param.test_name); });

}  // namespace
}  // namespace marfin
