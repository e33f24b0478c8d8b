// history_bench: the mail history's size and speed. Records a year of daily runs of the
// benchmark's large BBS (every conference receiving mail every day) and ten years of a
// 300-conference board into fresh histories, prints the file sizes, the time to record a
// run (in the history and as marfin records it), to fold a month, the time of each query on
// the large year, and the time and peak memory of marfin-view's web page with the history's
// sections against a large run of marfin, each as "name: value", and exits non-zero when a
// figure misses its bound.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "history/history.h"
#include "history_runs.h"
#include "measure.h"
#include "synthetic_bbs.h"

namespace fs = std::filesystem;
using marfin::bench::MedianOf;
using marfin::bench::MedianRatio;
using marfin::history::Date;
using marfin::history::History;
using marfin::history::RunRecord;

namespace {

using Conference = marfin::bench::BoardConference;

// The conferences of a synthetic BBS of that shape, as marfin records them.
std::vector<Conference> ConferencesOf(const marfin::bench::BbsShape& shape) {
    return marfin::bench::BoardConferences(marfin::bench::SyntheticConferences(shape));
}

double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Mib(const fs::path& path) { return static_cast<double>(fs::file_size(path)) / (1 << 20); }

struct Recorded {
    double record_seconds;   // the median run
    double slowest_seconds;  // the slowest (a month folded)
};

// Records a run a day from first, for days days, into path.
Recorded RecordDays(const fs::path& path, const std::vector<Conference>& conferences, Date first,
                    int days) {
    std::vector<double> times;
    marfin::bench::RecordDailyRuns(path, conferences, first, days, &times);
    return {MedianOf(times), *std::max_element(times.begin(), times.end())};
}

bool pass = true;

// A figure whose bound is at most limit.
void AtMost(const std::string& name, double value, double limit) {
    if (!marfin::bench::Bound(name, value, value <= limit)) pass = false;
}

// Each query as of as_of: the median of 7 answers, in milliseconds, against limit.
void QueryFigures(const History& history, Date as_of, const std::string& suffix, double limit) {
    using marfin::history::PeriodKind;
    struct Query {
        const char* name;
        std::function<void()> run;
    };
    const Query queries[] = {
        {"mail_per_day", [&] { history.MailPerDay(as_of); }},
        {"week_and_month", [&] { history.CompareWeekAndMonth(as_of); }},
        {"silent_feeds", [&] { history.SilentFeeds(as_of); }},
        {"unlisted_mail", [&] { history.Unlisted(as_of); }},
        {"busiest", [&] { history.Busiest(as_of); }},
        {"dormant", [&] { history.Dormant(as_of); }},
        {"months", [&] { history.Months(as_of); }},
        {"new_conferences", [&] { history.NewConferences(as_of); }},
        {"busiest_days", [&] { history.BusiestDays(as_of); }},
        {"period_week", [&] { history.Period(PeriodKind::Week, as_of); }},
        {"period_month", [&] { history.Period(PeriodKind::Month, as_of); }},
        {"period_week_so_far",
         [&] { history.Period(PeriodKind::Week, as_of, marfin::history::PeriodShown::SoFar); }},
        {"period_month_so_far",
         [&] { history.Period(PeriodKind::Month, as_of, marfin::history::PeriodShown::SoFar); }},
    };
    for (const Query& query : queries) {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i) times.push_back(Seconds(query.run));
        AtMost("query_" + std::string(query.name) + suffix + "_ms", 1000 * MedianOf(times), limit);
    }
}

// The queries of a history as of its newest run (what the page and the bulletins ask after
// each run), within 50 ms each; and as of 15 days before ("_mid_month"), the slowest case:
// the window splits two months whose later runs must be left out, within 100 ms. Then
// the whole CSV export.
void QueryFigures(const fs::path& path) {
    History history = History::OpenToRead(path.string());
    Date newest = *history.Span().newest;
    QueryFigures(history, newest, "", 50);
    QueryFigures(history, newest - std::chrono::days{15}, "_mid_month", 100);
    std::int64_t lines = 0;
    double csv_seconds = Seconds([&] {
        history.WriteCsv([&lines](std::string_view piece) {
            lines += std::count(piece.begin(), piece.end(), '\n');
        });
    });
    std::printf("csv_export_seconds: %.2f (%lld lines)\n", csv_seconds,
                static_cast<long long>(lines));
}

// One run more as marfin records it, each on its own connection: the history opened, a
// run of a new import log recorded, the history closed. The first run is the first of a
// month; the median of the nine after it, all of that month, is the figure of a daily run,
// against limit_ms.
void RecordingFigures(const fs::path& path, const std::vector<Conference>& conferences, Date day,
                      const std::string& name, double limit_ms) {
    std::mt19937 random(9);
    std::vector<double> opens, recordings;
    double first_of_month = 0;
    for (int i = 0; i < 10; ++i) {
        RunRecord run = marfin::bench::DailyRun(conferences, day, random,
                                                500000 + static_cast<std::uint64_t>(i));
        std::optional<History> history;
        double open = Seconds([&] { history.emplace(History::Open(path.string())); });
        double record = Seconds([&] {
            history->Record(run);
            history.reset();
        });
        if (i == 0) {
            first_of_month = open + record;
        } else {
            opens.push_back(open);
            recordings.push_back(open + record);
        }
    }
    AtMost("open_" + name + "_ms", 1000 * MedianOf(opens), 2);
    AtMost("open_and_record_" + name + "_ms", 1000 * MedianOf(recordings), limit_ms);
    AtMost("open_and_record_" + name + "_first_of_a_month_ms", 1000 * first_of_month, 2 * limit_ms);
}

// Runs work in a child process and waits for it, so that the benchmark's own memory stays
// small: the peak resident set of a program it starts counts its pages until the exec.
void InChild(const std::function<void()>& work) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        work();
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "history_bench: a child making the benchmark's files failed\n");
        std::exit(2);
    }
}

// The web page with the history's sections (marfin-view --html REPORT --history FILE, as
// the sysop's script runs it after each run), from a year of daily runs of the large board,
// against a whole run of marfin on that board's 500,000-line log (bench/run's
// whole_run_seconds), in paired rounds: within 2 times as long. Its peak memory stays
// flat in the length of the history: the page from the year needs no more than the page
// from 60 days of the same board (10% and a MiB to spare).
void PageFigures(const fs::path& root, const fs::path& year, const fs::path& sixty_days) {
    fs::path board = root / "page-bbs";
    InChild([&] { marfin::bench::WriteSyntheticBbs(board, marfin::bench::BbsShape{}); });
    std::vector<std::string> run = {MARFIN_BINARY, "run.cfg"};
    marfin::bench::Checked(run, board);  // the reports the page shows
    auto page = [&](const fs::path& history, const char* name) {
        return std::vector<std::string>{
            MARFIN_VIEW_BINARY,    "--html",         (board / "gen/NEWMAIL.ANS").string(),
            "--history",           history.string(), "-o",
            (root / name).string()};
    };
    marfin::bench::Rounds r = marfin::bench::Paired(
        {{run, board}, {page(year, "year.html"), root}, {page(sixty_days, "sixty.html"), root}}, 7);
    std::printf("whole_run_seconds: %.4f\n", MedianOf(r.seconds[0]));
    std::printf("history_page_seconds: %.4f (a year of the large board)\n", MedianOf(r.seconds[1]));
    std::printf("history_page_60_days_seconds: %.4f\n", MedianOf(r.seconds[2]));
    AtMost("history_page_over_run", MedianRatio(r.seconds[1], r.seconds[0]), 2);
    double year_mib = static_cast<double>(r.peak_kib[1]) / 1024;
    double sixty_mib = static_cast<double>(r.peak_kib[2]) / 1024;
    std::printf("history_page_60_days_peak_mib: %.1f\n", sixty_mib);
    AtMost("history_page_year_peak_mib", year_mib, sixty_mib * 1.1 + 1);
}

// A run of marfin on the large board recording into a year of the board's daily runs (the
// last yesterday, so that each run is the newest, as the run each morning is), against the
// same run without the history, in paired rounds: within 1.2 times as long. Both commands
// add a line to the import log first, so that every run with the history is a new import.
void MarfinRecordingFigures(const fs::path& root, const std::vector<Conference>& conferences) {
    using namespace std::chrono;
    fs::path board = root / "recording-bbs", history = root / "year-to-yesterday.db";
    InChild([&] { marfin::bench::WriteSyntheticBbs(board, marfin::bench::BbsShape{}); });
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    sys_days today{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                   day{static_cast<unsigned>(local.tm_mday)}};
    InChild([&] { marfin::bench::RecordDailyRuns(history, conferences, today - days{365}, 365); });
    std::string marfin = "'" + std::string(MARFIN_BINARY) + "'";
    auto after_a_line = [](const std::string& run) {
        return std::vector<std::string>{
            "sh", "-c", "printf 'one line more\\r\\n' >> bbs/IMPORT.LOG && exec " + run};
    };
    marfin::bench::Rounds r = marfin::bench::Paired(
        {{after_a_line(marfin + " --history '" + history.string() + "' run.cfg"), board},
         {after_a_line(marfin + " run.cfg"), board}},
        7);
    std::printf("run_recording_into_a_year_seconds: %.4f\n", MedianOf(r.seconds[0]));
    AtMost("history_year_over_run", MedianRatio(r.seconds[0], r.seconds[1]), 1.2);
    fs::remove_all(board);
}

}  // namespace

// With --queries FILE, only the query figures of that history; with --page, only the
// web page's figures; with --keep, the histories made are left in the temporary directory.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--queries") {
        QueryFigures(args[1]);
        return pass ? 0 : 1;
    }
    if (args.size() == 4 && args[0] == "--page-figures") {
        PageFigures(args[1], args[2], args[3]);
        return pass ? 0 : 1;
    }
    bool keep = args.size() == 1 && args[0] == "--keep";
    bool page_only = args.size() == 1 && args[0] == "--page";
    fs::path root =
        fs::temp_directory_path() / ("marfin-history-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    Date first = *marfin::history::ParseDate("2026-01-01");

    marfin::bench::BbsShape large;  // 9,999 conferences, 100 networks
    std::vector<Conference> large_board = ConferencesOf(large);
    fs::path year = root / "year-large.db", sixty_days = root / "sixty-days-large.db";
    // The last 60 days of the same year, for the page's memory.
    InChild([&] { RecordDays(sixty_days, large_board, first + std::chrono::days{305}, 60); });
    if (page_only) {
        InChild([&] { RecordDays(year, large_board, first, 365); });
        PageFigures(root, year, sixty_days);
        fs::remove_all(root);
        return pass ? 0 : 1;
    }
    Recorded large_runs = RecordDays(year, large_board, first, 365);
    std::printf("large_board: %zu conferences, 365 daily runs\n", large_board.size());
    AtMost("history_year_large_mib", Mib(year), 64);
    std::printf("record_large_run_seconds: %.4f\n", large_runs.record_seconds);

    marfin::bench::BbsShape typical{300, 6, 2000, 3};
    std::vector<Conference> typical_board = ConferencesOf(typical);
    fs::path ten_years = root / "ten-years-typical.db";
    Recorded typical_runs = RecordDays(ten_years, typical_board, first, 3652);
    AtMost("history_ten_years_typical_mib", Mib(ten_years), 16);
    std::printf("record_typical_run_seconds: %.4f\n", typical_runs.record_seconds);
    std::printf("record_typical_run_with_a_month_folded_seconds: %.4f\n",
                typical_runs.slowest_seconds);

    std::printf("queries of the large year:\n");
    QueryFigures(year);

    // A day after each history's last run, as a run of marfin the next morning: within a
    // fifth of a run of marfin on the large board (about 50 ms), half that on a typical one
    // (most of it the commit's synchronised writes).
    std::printf("one more run, as marfin records it:\n");
    RecordingFigures(year, large_board, first + std::chrono::days{365}, "large_year", 10);
    RecordingFigures(ten_years, typical_board, first + std::chrono::days{3652}, "typical_ten_years",
                     5);
    MarfinRecordingFigures(root, large_board);

    // Folding on the large board: one more run, with a retention period of 300 days, folds
    // January and February (the conference figures of 59 runs removed) in its transaction.
    {
        History history = History::Open(year.string(), {std::chrono::milliseconds(5000), 300});
        std::mt19937 random(8);
        RunRecord run =
            marfin::bench::DailyRun(large_board, first + std::chrono::days{366}, random, 100000);
        std::printf("record_large_run_folding_two_months_seconds: %.3f\n",
                    Seconds([&] { history.Record(run); }));
    }
    // The page's figures in a process of their own, whose memory is small (this one's has
    // grown with the recordings): a program's peak memory counts its starter's pages.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string page_figures = "'" + self + "' --page-figures '" + root.string() + "' '" +
                               year.string() + "' '" + sixty_days.string() + "'";
    std::fflush(nullptr);
    if (std::system(page_figures.c_str()) != 0) pass = false;
    if (keep) {
        std::printf("histories kept in %s\n", root.c_str());
    } else {
        fs::remove_all(root);
    }
    return pass ? 0 : 1;
}
