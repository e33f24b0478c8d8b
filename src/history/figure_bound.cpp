// Adding up an answer's figures by their magnitudes, each figure once.
#include "history/figure_bound.h"

#include <string>
#include <vector>

namespace marfin::history {

namespace {

// Each CheckFigures walks one answer and feeds its figures to a fresh Magnitudes, whose running
// sum ends the walk through Database::Refuse at the first figure that takes it past the bound.
// Signs don't cancel: 5 and -5 count as 10, so a sum or difference of figures added here stays
// within the bound too. A normal return means the answer passed, as an empty one does.
class Magnitudes {
public:
    explicit Magnitudes(const Database& database) : database_(database) {}

    void Add(std::int64_t figure) {
        // The magnitude of the least 64-bit figure is one past the largest: unsigned.
        std::uint64_t magnitude = figure < 0 ? 0 - static_cast<std::uint64_t>(figure)
                                             : static_cast<std::uint64_t>(figure);
        // Before this line sum_ is at most 2^60, and a magnitude is at most 2^63, so the result is
        // below 2^64.
        sum_ += magnitude;  // no wrap: both stay within 2^64 until the check below
        if (magnitude > kBound || sum_ > kBound) {
            database_.Refuse("the messages of the days shown add up past " +
                             std::to_string(kLargestFigures) +
                             " (2^60), far more than any board's mail: a figure written by hand?");
        }
    }
    void Add(const std::vector<std::int64_t>& figures) {
        for (std::int64_t figure : figures) Add(figure);
    }
    // Both sides count, not their difference: two huge equal figures would otherwise pass as a
    // change of 0.
    void Add(const Change& change) {
        Add(change.current);
        Add(change.previous);
    }

private:
    static constexpr auto kBound = static_cast<std::uint64_t>(kLargestFigures);
    const Database& database_;
    std::uint64_t sum_ = 0;
};

}  // namespace

void CheckFigures(const Database& database, const DailyMail& mail) {
    Magnitudes figures(database);
    for (const NetworkDays& network : mail.networks) figures.Add(network.messages);
}

void CheckFigures(const Database& database, const Comparison& compared) {
    Magnitudes figures(database);
    for (const NetworkChange& network : compared.networks) figures.Add(network.change);
    figures.Add(compared.all);
}

void CheckFigures(const Database& database, const MonthlyMail& mail) {
    Magnitudes figures(database);
    for (const MonthMail& month : mail.months) figures.Add(month.messages);
}

// One sum runs through all the levels, so a conference's messages count beside its network's and
// the report's totals.
void CheckFigures(const Database& database, const PeriodReport& report) {
    Magnitudes figures(database);
    for (const PeriodNetwork& network : report.networks) {
        figures.Add(network.messages);
        figures.Add(network.daily);
        for (const PeriodConference& conference : network.conferences) {
            figures.Add(conference.messages);
        }
    }
    figures.Add(report.compared.all);
    figures.Add(report.daily);
}

}  // namespace marfin::history
