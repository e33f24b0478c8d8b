// How long the history keeps each run's conference figures before it sums them per month:
// one rule for the command line and the history alike.
#pragma once

namespace marfin::history {

constexpr int kLeastRetentionDays = 1;  // this many days or more
constexpr int kDefaultRetentionDays = 400;

}  // namespace marfin::history
