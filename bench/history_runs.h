// Daily runs of a synthetic BBS as the mail history keeps them, for the benchmarks: the
// conferences as a run of marfin names them, and a day's run in which every one has mail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "history/calendar.h"
#include "history/history.h"
#include "support/bbs_fixture.h"

namespace marfin::bench {

struct BoardConference {
    std::int64_t number;
    std::string name;  // the tally record's 25 characters
    std::string network;
};

// The conferences of an MCONF.DAT that holds these, as a run of marfin records them.
std::vector<BoardConference> BoardConferences(const std::vector<test::Conference>& conferences);

// One day's run (03:00): every conference with 1 to 30 messages, the totals box to match,
// and a little mail that no box shows; log stands for the import log's size and hash.
history::RunRecord DailyRun(const std::vector<BoardConference>& conferences, history::Date day,
                            std::mt19937& random, std::uint64_t log);

// A run a day from first, for days days, recorded into the history at path.
void RecordDailyRuns(const std::filesystem::path& path,
                     const std::vector<BoardConference>& conferences, history::Date first, int days,
                     std::vector<double>* seconds = nullptr);

}  // namespace marfin::bench
