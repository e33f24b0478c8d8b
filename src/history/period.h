// What a bulletin shows: a week (Monday to Sunday) or calendar month, complete or so far,
// set beside the period before like for like (see PeriodSoFar). Nothing dated after the
// as-of date counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/calendar.h"
#include "history/trends.h"

namespace marfin::history {

struct PeriodConference {
    std::int64_t number = 0;
    std::string name;
    std::int64_t messages = 0;
};

struct PeriodNetwork {
    std::string network;
    std::vector<PeriodConference> conferences;  // with mail in the period, by name and number
    Change messages;                            // this period and the one before
    std::vector<std::int64_t> daily;            // per day of the period
};

// Which period a bulletin shows of an as-of date: the last one complete on it (what a
// caller's bulletin shows), or the one that holds it, so far.
enum class PeriodShown { LastComplete, SoFar };

struct PeriodReport {
    PeriodKind kind = PeriodKind::Week;
    Days period;          // the whole period; its days after compared.current.last have no runs
    Date as_of;           // the as-of date asked for
    Comparison compared;  // the period's days counted, and the days before
    std::vector<PeriodNetwork> networks;  // every network of either, in the network order
    std::vector<std::int64_t> daily;      // all networks, per day of the period
    std::vector<int> runs;                // runs dated each day of the period
    std::optional<Date> first_run;        // the day of the history's first run
    // The period reaches into a month past the retention period that it does not hold
    // whole (a week): its conference figures are left out; the network figures are whole.
    bool partial = false;
};

}  // namespace marfin::history
