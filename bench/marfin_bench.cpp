// marfin_bench: times whole runs of marfin on synthetic BBSs against the cost of reading
// the log with `wc -l`, in paired runs (each figure is the median of the ratios of its
// pairs), checks the reports' totals against the generator's own tally, counts the
// system calls of a run, times a run that records into a year of mail history against
// one that does not, prints each figure as "name: value" and exits non-zero when a
// figure misses its bound.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "history_runs.h"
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

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Measure Checked(const std::vector<std::string>& argv, const fs::path& dir) {
    Measure m = RunOnce(argv, dir);
    if (m.status != 0) {
        std::fprintf(stderr, "marfin_bench: '%s' exited with %d in %s\n", argv[0].c_str(), m.status,
                     dir.c_str());
        std::exit(2);
    }
    return m;
}

// Runs the commands in turn, runs times over (one warm-up round first); each round's
// seconds go to the caller, which makes its figure from them.
struct Command {
    std::vector<std::string> argv;
    fs::path dir;
};
struct Rounds {
    std::vector<std::vector<double>> seconds;  // [command][round]
    std::vector<long> peak_kib;                // the largest of each command
};
Rounds Paired(const std::vector<Command>& commands, int runs) {
    Rounds r{std::vector<std::vector<double>>(commands.size()), std::vector<long>(commands.size())};
    for (const Command& c : commands) Checked(c.argv, c.dir);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            Measure m = Checked(commands[k].argv, commands[k].dir);
            r.seconds[k].push_back(m.seconds);
            r.peak_kib[k] = std::max(r.peak_kib[k], m.peak_kib);
        }
    }
    return r;
}

// The system calls of one run as `strace -c -f` counts them, or -1 without strace.
long SystemCalls(const std::vector<std::string>& argv, const fs::path& dir) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) return -1;
    fs::path out = dir / "strace.txt";
    std::vector<std::string> traced = {"strace", "-c", "-f", "-o", out.string()};
    traced.insert(traced.end(), argv.begin(), argv.end());
    Checked(traced, dir);
    std::ifstream in(out);
    std::string line;
    long calls = -1;
    while (std::getline(in, line)) {
        if (line.find(" total") == std::string::npos) continue;
        // "100.00    0.005226           9       563         4 total": calls is the 4th
        double percent, seconds;
        long per_call, count;
        if (std::sscanf(line.c_str(), "%lf %lf %ld %ld", &percent, &seconds, &per_call, &count) == 4)
            calls = count;
    }
    fs::remove(out);
    return calls;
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

// A run with --history on a year of daily runs of the board (the last yesterday, so that
// each run is the newest, as a run each morning is) over the same run without: the median
// of the ratios of pairs. Each pair's import log has one line more, so that every run with
// the history is a new import, not a repeat.
double HistoryOverRun(const fs::path& root, const fs::path& board, int runs) {
    using namespace std::chrono;
    fs::path history = root / "history.db";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    sys_days today{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                   day{static_cast<unsigned>(local.tm_mday)}};
    marfin::bench::RecordDailyRuns(history, marfin::bench::ConferencesOf(board / "bbs/MCONF.DAT"),
                                   today - days{365}, 365);
    std::vector<std::string> plain = {MARFIN_BINARY, "run.cfg"};
    std::vector<std::string> recorded = {MARFIN_BINARY, "--history", history.string(), "run.cfg"};
    std::vector<double> ratios;
    for (int round = 0; round <= runs; ++round) {  // round 0 warms up
        std::ofstream(board / "bbs/IMPORT.LOG", std::ios::app) << "round " << round << "\r\n";
        double without = Checked(plain, board).seconds;
        double with = Checked(recorded, board).seconds;
        if (round > 0) ratios.push_back(with / without);
    }
    return MedianOf(ratios);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    fs::path root = fs::temp_directory_path() / ("marfin-bench-" + std::to_string(::getpid()));
    std::vector<std::string> marfin = {MARFIN_BINARY, "run.cfg"};
    bool pass = true;
    auto bound = [&pass](const char* name, double value, bool ok, const char* unit) {
        std::printf("%s: %.3f%s%s\n", name, value, unit, ok ? "" : "   (misses its bound)");
        pass = pass && ok;
    };
    auto ratios = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> r;
        for (std::size_t i = 0; i < a.size(); ++i) r.push_back(a[i] / b[i]);
        return MedianOf(r);
    };

    ExpectedTotals expected, expected_tally;
    BbsShape base;  // 9,999 conferences, 100 networks, 500,000 lines
    fs::path big = Prepare(root, "large", base, &expected);
    BbsShape lines_100k = base;
    lines_100k.lines = 100000;
    fs::path mid = Prepare(root, "large-100k", lines_100k);
    BbsShape tally_files = base;
    tally_files.lines = 10000;
    tally_files.each_conference_once = true;
    fs::path tally = Prepare(root, "large-10k", tally_files, &expected_tally);
    BbsShape empty_log = base;
    empty_log.lines = 0;
    fs::path empty = Prepare(root, "large-6-lines", empty_log);
    std::printf("conferences: %d, networks: %d, log lines: %ld\n", base.conferences, base.networks,
                base.lines);

    std::vector<std::string> wc = {"wc", "-l", "bbs/IMPORT.LOG"};
    Rounds r = Paired({{marfin, big}, {marfin, mid}, {marfin, tally}, {marfin, empty}, {wc, big}},
                      runs);
    const auto& [t500k, t100k, t10k, t6, twc] =
        std::tie(r.seconds[0], r.seconds[1], r.seconds[2], r.seconds[3], r.seconds[4]);
    bool verified = Verify(big, expected) && Verify(tally, expected_tally);
    std::printf("whole_run_seconds: %.4f\n", MedianOf(t500k));
    std::printf("tally_files_run_seconds: %.4f\n", MedianOf(t10k));
    std::printf("empty_log_run_seconds: %.4f\n", MedianOf(t6));
    std::printf("wc_l_seconds: %.4f\n", MedianOf(twc));
    double run_over = ratios(t500k, twc), tally_over = ratios(t10k, twc),
           empty_over = ratios(t6, twc);
    bound("run_over_wc_l", run_over, run_over <= 6, "");
    bound("tally_files_over_wc_l", tally_over, tally_over <= 2.5, "");
    bound("empty_log_over_wc_l", empty_over, empty_over <= 1, "");
    std::vector<double> per_line;
    for (std::size_t i = 0; i < t500k.size(); ++i) {
        double slope = (t500k[i] - t100k[i]) / double(base.lines - lines_100k.lines);
        per_line.push_back(slope / (twc[i] / double(base.lines)));
    }
    double per_line_over = MedianOf(per_line);
    std::printf("detail_line_nanoseconds: %.1f\n",
                1e9 * (MedianOf(t500k) - MedianOf(t100k)) / double(base.lines - lines_100k.lines));
    bound("per_line_over_wc_l", per_line_over, per_line_over <= 3, "");

    BbsShape huge = base;
    huge.lines = 4000000;
    fs::path huge_dir = Prepare(root, "large-4m", huge);
    Rounds h = Paired({{marfin, huge_dir}}, std::min(runs, 3));
    double peak_500k = static_cast<double>(r.peak_kib[0]) / 1024.0;
    double peak_4m = static_cast<double>(h.peak_kib[0]) / 1024.0;
    bound("peak_rss_500k_lines_mib", peak_500k, peak_500k < 32, "");
    bound("peak_rss_4m_lines_mib", peak_4m, peak_4m < 32 && peak_4m <= peak_500k * 1.1, "");
    fs::remove_all(huge_dir);

    long calls = SystemCalls(marfin, tally);
    if (calls < 0) {
        std::printf("system_calls_10k_lines: not counted (strace is not installed)\n");
    } else {
        std::printf("system_calls_10k_lines: %ld (strace -c -f)%s\n", calls,
                    calls <= 700 ? "" : "   (over its aim of 700)");
    }

    BbsShape typical{300, 6, 2000, 3};
    fs::path typical_dir = Prepare(root, "typical", typical);
    Rounds t = Paired({{marfin, typical_dir}, {{MARFIN_BINARY, "--version"}, root}}, runs);
    std::printf("typical_bbs_seconds: %.4f\n", MedianOf(t.seconds[0]));
    std::printf("process_start_seconds: %.4f\n", MedianOf(t.seconds[1]));

    double history_over = HistoryOverRun(root, big, runs);
    bound("history_over_run", history_over, history_over <= 1.2, "");

    std::printf("reports_verified: %s\n", verified ? "yes" : "NO");
    fs::remove_all(root);
    return pass && verified ? 0 : 1;
}
