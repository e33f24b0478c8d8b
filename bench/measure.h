// Programs timed from outside, as a sysop's script runs them: each run's wall time and the
// peak resident set that is the program's own, and rounds of paired runs for figures that
// compare one program with another on the same machine at the same moment.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marfin::bench {

struct Measure {
    double seconds;
    long peak_kib;
    int status;
};

// Runs argv in dir with output discarded; wall time and the child's peak resident set.
Measure RunOnce(const std::vector<std::string>& argv, const std::filesystem::path& dir);

// RunOnce, and the benchmark ends (status 2) when the program failed.
Measure Checked(const std::vector<std::string>& argv, const std::filesystem::path& dir);

double MedianOf(std::vector<double> values);

// The median of the ratios a[i] / b[i] of the rounds of two commands timed in pairs.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b);

// Prints a figure that has a bound as "name: value" (three decimals), marked "(misses its
// bound)" when it is not within; returns within.
bool Bound(const std::string& name, double value, bool within);

// Runs the commands in turn, runs times over (one warm-up round first); each round's
// seconds go to the caller, which makes its figure from them.
struct Command {
    std::vector<std::string> argv;
    std::filesystem::path dir;
};
struct Rounds {
    std::vector<std::vector<double>> seconds;  // [command][round]
    std::vector<long> peak_kib;                // the largest of each command
};
Rounds Paired(const std::vector<Command>& commands, int runs);

}  // namespace marfin::bench
