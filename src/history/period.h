// What a bulletin shows: the week (Monday to Sunday) or calendar month that holds the as-of
// date, against the one before it. Nothing dated after the as-of date counts.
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

struct PeriodReport {
    PeriodKind kind = PeriodKind::Week;
    Days current, previous;  // whole periods; days after as_of have no runs
    Date as_of;
    std::vector<PeriodNetwork> networks;  // every network of either period, as in DailyMail
    Change messages;                      // all networks
    std::vector<std::int64_t> daily;      // all networks, per day of the period
    std::vector<int> runs;                // runs dated each day of the period
    // The period reaches into a month past the retention period that it does not hold
    // whole (a week): its conference figures are left out; the network figures are whole.
    bool partial = false;
};

}  // namespace marfin::history
