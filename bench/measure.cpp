// Spawning, waiting and timing the programs measured.
#include "measure.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace marfin::bench {

namespace fs = std::filesystem;

Measure RunOnce(const std::vector<std::string>& argv, const fs::path& dir) {
    // posix_spawn, not fork: a forked child's peak resident set would count the
    // benchmark's own pages until the exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions take effect in the child in the order added. The working directory changes there
    // only, so a relative argument such as run.cfg is found in dir while the benchmark stays where
    // it is.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The pointers borrow the strings of argv, which outlive the spawn; the closing null ends the
    // list as exec requires.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // The p variant searches PATH, which plain names such as wc and sh need. Failure comes back as
    // the return value, not through errno.
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "bench: cannot start %s\n", args[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would give the largest peak
    // of all children so far. Linux counts ru_maxrss in KiB.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A program ended by a signal has no exit status and gets -1, which Checked treats as a
    // failure.
    return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Sorts its own copy, so the caller's values stay in round order for MedianRatio. The list must
// not be empty; with an even count the upper middle value is taken, index 2 of 4.
double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Divides round by round before taking the median: {2, 6, 3} over {1, 2, 3} gives 2, 3 and 1, so
// 2, while the ratio of the medians would be 1.5. b needs at least as many values as a.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
    return MedianOf(ratios);
}

// The caller decides whether the value is within its bound; this prints the verdict and hands it
// back, so that the caller can go on and fail at the end.
bool Bound(const std::string& name, double value, bool within) {
    std::printf("%s: %.3f%s\n", name.c_str(), value, within ? "" : "   (misses its bound)");
    return within;
}

Measure Checked(const std::vector<std::string>& argv, const fs::path& dir) {
    Measure m = RunOnce(argv, dir);
    if (m.status != 0) {
        std::fprintf(stderr, "bench: '%s' exited with %d in %s\n", argv[0].c_str(), m.status,
                     dir.c_str());
        std::exit(2);
    }
    return m;
}

Rounds Paired(const std::vector<Command>& commands, int runs) {
    Rounds r{std::vector<std::vector<double>>(commands.size()), std::vector<long>(commands.size())};
    // One untimed run of each command first, so that the measured rounds do not include the cost
    // of cold file caches.
    for (const Command& c : commands) Checked(c.argv, c.dir);
    for (int i = 0; i < runs; ++i) {
        // Each round runs every command once, so seconds[k][i] for the same i were taken close
        // together and slow spells of the machine largely cancel in the ratios.
        for (std::size_t k = 0; k < commands.size(); ++k) {
            Measure m = Checked(commands[k].argv, commands[k].dir);
            r.seconds[k].push_back(m.seconds);
            // Times are kept per round, but memory only as the highest peak of the measured
            // rounds.
            r.peak_kib[k] = std::max(r.peak_kib[k], m.peak_kib);
        }
    }
    return r;
}

}  // namespace marfin::bench
