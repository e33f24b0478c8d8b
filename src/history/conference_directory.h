// The networks and conferences a recording names: the networks table read whole, the
// run's conferences found in the conferences table with one statement (a conference met
// for the first time is added), and their day of first mail moved back by a run dated
// before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "history/conference_figures.h"
#include "history/database.h"
#include "history/run_record.h"

namespace marfin::history {

class ConferenceDirectory {
public:
    explicit ConferenceDirectory(Database& database);

    // The network's id, the network added when it is new.
    std::int64_t Network(const std::string& name);

    // The run's conferences with mail as figures (a conference twice in it summed); a
    // conference met for the first time is added with day ("2026-12-23") as its first
    // mail. With earlier (the run is dated before the newest), a conference whose first
    // mail came later than day gets day.
    ConferenceFigures FiguresOf(const RunRecord& run, const std::string& day, bool earlier);

private:
    Database& database_;
    std::unordered_map<std::string, std::int64_t> networks_;
};

// The largest conference id (0 for none): the figures read back name ids up to it.
std::int64_t LargestConferenceId(Database& database);

}  // namespace marfin::history
