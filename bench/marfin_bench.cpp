// marfin_bench: times whole runs of marfin on synthetic BBSs against the cost of reading
// the log with `wc -l`, checks the reports' totals against the generator's own tally,
// prints each figure as "name: value" and exits non-zero when a figure misses its bound.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "synthetic_bbs.h"

namespace fs = std::filesystem;
using marfin::bench::BbsShape;
using marfin::bench::ExpectedTotals;

namespace {

struct Measure {
    double seconds;
    long peak_kib;
    int status;
};

// Runs argv in dir with output discarded; wall time and the child's peak resident set.
Measure RunOnce(const std::vector<std::string>& argv, const fs::path& dir) {
    // posix_spawn, not fork: a forked child's peak resident set would count the
    // benchmark's own pages until the exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "marfin_bench: cannot start %s\n", args[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

struct Figure {
    double median_seconds;
    long peak_kib;
};

Figure Median(const std::vector<std::string>& argv, const fs::path& dir, int runs) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        Measure m = RunOnce(argv, dir);
        if (m.status != 0) {
            std::fprintf(stderr, "marfin_bench: '%s' exited with %d in %s\n", argv[0].c_str(),
                         m.status, dir.c_str());
            std::exit(2);
        }
        times.push_back(m.seconds);
        peak = std::max(peak, m.peak_kib);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The totals box of the plain report agrees with the generator's tally.
bool Verify(const fs::path& dir, const ExpectedTotals& expected) {
    std::string report = ReadFile(dir / "gen/NEWMAIL.BBS");
    bool ok = true;
    std::string grand = "Total messages imported: ";
    auto at = report.find(grand);
    long long shown = at == std::string::npos ? -1 : std::atoll(report.c_str() + at + grand.size());
    if (shown != expected.grand_total) {
        std::fprintf(stderr, "marfin_bench: grand total %lld, expected %lld\n", shown,
                     static_cast<long long>(expected.grand_total));
        ok = false;
    }
    for (const auto& [name, total] : expected.per_network) {
        std::string row = "\xB3 " + name.substr(0, 20);
        row.append(22 - row.size(), ' ');
        auto r = report.find(row);
        long long shown_total = r == std::string::npos ? -1 : std::atoll(report.c_str() + r + 66);
        if (total != 0 && shown_total != total) {
            std::fprintf(stderr, "marfin_bench: network %s total %lld, expected %lld\n",
                         name.c_str(), shown_total, static_cast<long long>(total));
            ok = false;
        }
    }
    return ok;
}

// Generates a BBS in a child process, so that the benchmark's own memory stays small:
// the peak resident set of a started child counts the parent's pages until its exec.
fs::path Prepare(const fs::path& root, const std::string& name, const BbsShape& shape,
                 ExpectedTotals* expected = nullptr) {
    fs::path dir = root / name;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ExpectedTotals totals = marfin::bench::WriteSyntheticBbs(dir, shape);
        std::ofstream out(dir / "expected.txt");
        out << totals.grand_total << "\n";
        for (const auto& [network, total] : totals.per_network)
            out << total << " " << network << "\n";
        out.close();
        ::_exit(out ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "marfin_bench: cannot generate %s\n", dir.c_str());
        std::exit(2);
    }
    if (expected) {
        std::ifstream in(dir / "expected.txt");
        in >> expected->grand_total;
        long long total;
        std::string network;
        while (in >> total && std::getline(in >> std::ws, network))
            expected->per_network[network] = total;
    }
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    fs::path root = fs::temp_directory_path() / ("marfin-bench-" + std::to_string(::getpid()));
    std::vector<std::string> marfin = {MARFIN_BINARY, "run.cfg"};
    bool pass = true;
    auto bound = [&pass](const char* name, double value, bool ok, const char* unit) {
        std::printf("%s: %.3f%s%s\n", name, value, unit, ok ? "" : "   (misses its bound)");
        pass = pass && ok;
    };

    ExpectedTotals expected;
    BbsShape base;
    fs::path big = Prepare(root, "default", base, &expected);
    Figure run = Median(marfin, big, runs);
    Figure wc = Median({"wc", "-l", "bbs/IMPORT.LOG"}, big, runs);
    bool verified = Verify(big, expected);
    std::printf("conferences: %d, networks: %d, log lines: %ld\n", base.conferences, base.networks,
                base.lines);
    std::printf("whole_run_seconds: %.4f\n", run.median_seconds);
    std::printf("wc_l_seconds: %.4f\n", wc.median_seconds);
    bound("run_over_wc_l", run.median_seconds / wc.median_seconds,
          run.median_seconds <= 6 * wc.median_seconds, "");

    BbsShape doubled = base;
    doubled.lines = 2 * base.lines;
    Figure run2 = Median(marfin, Prepare(root, "double", doubled), runs);
    double ratio2 = run2.median_seconds / run.median_seconds;
    bound("double_log_ratio", ratio2, ratio2 >= 1.7 && ratio2 <= 2.3, "");

    BbsShape small_config = base;
    small_config.conferences = 100;
    Figure run_small = Median(marfin, Prepare(root, "config100", small_config), runs);
    double ratio_c = run.median_seconds / run_small.median_seconds;
    bound("config_9999_over_100_ratio", ratio_c, ratio_c <= 1.3, "");

    BbsShape huge = base;
    huge.lines = 4000000;
    Figure run_huge = Median(marfin, Prepare(root, "huge", huge), std::min(runs, 3));
    std::printf("peak_rss_500k_lines_mib: %.1f\n", run.peak_kib / 1024.0);
    bound("peak_rss_4m_lines_mib", run_huge.peak_kib / 1024.0,
          run_huge.peak_kib < 32 * 1024 && run_huge.peak_kib <= run.peak_kib * 1.1, "");

    BbsShape typical{300, 6, 2000, 3};
    Figure run_typical = Median(marfin, Prepare(root, "typical", typical), runs);
    Figure start_up = Median({MARFIN_BINARY, "--version"}, root, runs);
    std::printf("typical_bbs_seconds: %.4f\n", run_typical.median_seconds);
    std::printf("process_start_seconds: %.4f\n", start_up.median_seconds);

    std::printf("reports_verified: %s\n", verified ? "yes" : "NO");
    fs::remove_all(root);
    return pass && verified ? 0 : 1;
}
