// marfin_bench: times whole runs of marfin on synthetic BBSs against the cost of reading
// the log with `wc -l`, in paired runs (each figure is the median of the ratios of its
// pairs), checks the reports' totals against the generator's own tally, counts the
// system calls of a run, prints each figure as "name: value" and exits non-zero when a
// figure misses its bound.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "measure.h"
#include "synthetic_bbs.h"

namespace fs = std::filesystem;
using marfin::bench::BbsShape;
using marfin::bench::Bound;
using marfin::bench::Checked;
using marfin::bench::ExpectedTotals;
using marfin::bench::MedianOf;
using marfin::bench::MedianRatio;
using marfin::bench::Paired;
using marfin::bench::Rounds;

namespace {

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
        if (std::sscanf(line.c_str(), "%lf %lf %ld %ld", &percent, &seconds, &per_call, &count) ==
            4)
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

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    fs::path root = fs::temp_directory_path() / ("marfin-bench-" + std::to_string(::getpid()));
    std::vector<std::string> marfin = {MARFIN_BINARY, "run.cfg"};
    bool pass = true;
    auto bound = [&pass](const char* name, double value, bool within) {
        if (!Bound(name, value, within)) pass = false;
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
    Rounds r =
        Paired({{marfin, big}, {marfin, mid}, {marfin, tally}, {marfin, empty}, {wc, big}}, runs);
    const auto& [t500k, t100k, t10k, t6, twc] =
        std::tie(r.seconds[0], r.seconds[1], r.seconds[2], r.seconds[3], r.seconds[4]);
    bool verified = Verify(big, expected) && Verify(tally, expected_tally);
    std::printf("whole_run_seconds: %.4f\n", MedianOf(t500k));
    std::printf("tally_files_run_seconds: %.4f\n", MedianOf(t10k));
    std::printf("empty_log_run_seconds: %.4f\n", MedianOf(t6));
    std::printf("wc_l_seconds: %.4f\n", MedianOf(twc));
    double run_over = MedianRatio(t500k, twc), tally_over = MedianRatio(t10k, twc),
           empty_over = MedianRatio(t6, twc);
    bound("run_over_wc_l", run_over, run_over <= 6);
    bound("tally_files_over_wc_l", tally_over, tally_over <= 2.5);
    bound("empty_log_over_wc_l", empty_over, empty_over <= 1);
    std::vector<double> per_line;
    for (std::size_t i = 0; i < t500k.size(); ++i) {
        double slope = (t500k[i] - t100k[i]) / double(base.lines - lines_100k.lines);
        per_line.push_back(slope / (twc[i] / double(base.lines)));
    }
    double per_line_over = MedianOf(per_line);
    std::printf("detail_line_nanoseconds: %.1f\n",
                1e9 * (MedianOf(t500k) - MedianOf(t100k)) / double(base.lines - lines_100k.lines));
    bound("per_line_over_wc_l", per_line_over, per_line_over <= 3);

    BbsShape huge = base;
    huge.lines = 4000000;
    fs::path huge_dir = Prepare(root, "large-4m", huge);
    Rounds h = Paired({{marfin, huge_dir}}, std::min(runs, 3));
    double peak_500k = static_cast<double>(r.peak_kib[0]) / 1024.0;
    double peak_4m = static_cast<double>(h.peak_kib[0]) / 1024.0;
    bound("peak_rss_500k_lines_mib", peak_500k, peak_500k < 32);
    bound("peak_rss_4m_lines_mib", peak_4m, peak_4m < 32 && peak_4m <= peak_500k * 1.1);
    // The mail history below holds the 4,000,000-line run of the board, in which every
    // conference had mail, as a day before the measured one.
    fs::path history_template = root / "history-template.db";
    Checked({MARFIN_BINARY, "--history", history_template.string(), "run.cfg"}, huge_dir);
    fs::remove_all(huge_dir);

    // The mail history: the large run recorded into a history that holds an earlier run of
    // the board (the 4,000,000-line log's, above), against the same run without one; each
    // command first copies the history, so that both pay the copy and every run is a new one.
    auto after_copy = [&](const std::string& to, const std::string& run) {
        return std::vector<std::string>{
            "sh", "-c", "cp '" + history_template.string() + "' " + to + " && exec " + run};
    };
    std::string marfin_path = MARFIN_BINARY;
    Rounds hr = Paired(
        {{after_copy("history.db", "'" + marfin_path + "' --history history.db run.cfg"), big},
         {after_copy("unused.db", "'" + marfin_path + "' run.cfg"), big}},
        runs);
    double history_over = MedianRatio(hr.seconds[0], hr.seconds[1]);
    std::printf("history_run_seconds: %.4f\n", MedianOf(hr.seconds[0]));
    bound("history_over_run", history_over, history_over <= 1.2);
    bool history_verified = Verify(big, expected);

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

    verified = verified && history_verified;
    std::printf("reports_verified: %s\n", verified ? "yes" : "NO");
    fs::remove_all(root);
    return pass && verified ? 0 : 1;
}
