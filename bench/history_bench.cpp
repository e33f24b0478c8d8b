// history_bench: the mail history's size and speed. Records a year of daily runs of the
// benchmark's large BBS (every conference receiving mail every day) and ten years of a
// 300-conference board into fresh histories, prints the file sizes, the time to open a
// history and record a run on it as marfin does, to fold a month, and the time of each
// query on the large year, each as "name: value", and exits non-zero when a figure misses
// its bound.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bbs/conference_record.h"
#include "history/history.h"
#include "synthetic_bbs.h"

namespace fs = std::filesystem;
using marfin::history::Date;
using marfin::history::History;
using marfin::history::RunRecord;

namespace {

struct Conference {
    std::int64_t number;
    std::string name;
    std::string network;
};

// The conferences of a synthetic BBS as its MCONF.DAT names them, each name cut to the
// tally record's 25 characters.
std::vector<Conference> ConferencesOf(const fs::path& dir, const marfin::bench::BbsShape& shape) {
    marfin::bench::BbsShape only_configuration = shape;
    only_configuration.lines = 0;
    marfin::bench::WriteSyntheticBbs(dir, only_configuration);
    std::ifstream in(dir / "bbs/MCONF.DAT", std::ios::binary);
    std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<Conference> conferences;
    for (std::size_t n = 1; n * marfin::bbs::kConferenceRecordLength <= image.size(); ++n) {
        marfin::bbs::ConferenceRecord record = marfin::bbs::DecodeConferenceRecord(
            std::string_view(image).substr((n - 1) * marfin::bbs::kConferenceRecordLength,
                                           marfin::bbs::kConferenceRecordLength));
        std::string name = record.ConferenceName.value_or("").substr(0, 25);
        name.resize(25, ' ');
        std::string network = record.NetworkedFlag ? record.NetworkName.value_or("") : "Local";
        conferences.push_back({static_cast<std::int64_t>(n), name, network});
    }
    fs::remove_all(dir);
    return conferences;
}

// One day's run: every conference with 1 to 30 messages, the totals box to match, and a
// little mail that no box shows.
RunRecord DailyRun(const std::vector<Conference>& conferences, Date day, std::mt19937& random,
                   std::uint64_t log) {
    RunRecord run;
    run.stamp = marfin::history::DateText(day) + " 03:00";
    run.system_name = "Synthetic Benchmark BBS";
    run.log_size = log;
    for (std::size_t i = 0; i < 8; ++i)
        run.log_hash[i] = static_cast<unsigned char>(log >> (8 * i));
    std::map<std::string, std::size_t> line_of;
    for (const Conference& c : conferences) {
        std::int64_t messages = 1 + static_cast<std::int64_t>(random() % 30);
        run.conferences.push_back({c.number, c.name, c.network, messages});
        auto [at, added] = line_of.emplace(c.network, run.networks.size());
        if (added) run.networks.push_back({c.network, 0, 0, 0});
        marfin::history::NetworkTotals& totals = run.networks[at->second];
        ++totals.conferences;
        ++totals.receiving;
        totals.messages += messages;
    }
    run.unknown_names = {{"Unknown Echo 991", 3}, {"Unknown Echo 995", 1}};
    run.unshown_tallies = {{".DAT", {""}, 5}};
    return run;
}

double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Mib(const fs::path& path) { return static_cast<double>(fs::file_size(path)) / (1 << 20); }

struct Recorded {
    double record_seconds;   // the median run
    double slowest_seconds;  // the slowest (a month folded)
};

// Records a run a day from first, for days days, into path.
Recorded RecordDays(const fs::path& path, const std::vector<Conference>& conferences, Date first,
                    int days) {
    History history = History::Open(path.string());
    std::mt19937 random(7);
    std::vector<double> times;
    for (int day = 0; day < days; ++day) {
        RunRecord run = DailyRun(conferences, first + std::chrono::days{day}, random,
                                 static_cast<std::uint64_t>(day + 1));
        times.push_back(Seconds([&] { history.Record(run); }));
    }
    return {MedianOf(times), *std::max_element(times.begin(), times.end())};
}

bool pass = true;

void Bound(const char* name, double value, double limit) {
    bool ok = value <= limit;
    std::printf("%s: %.3f%s\n", name, value, ok ? "" : "   (misses its bound)");
    pass = pass && ok;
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
        {"period_week", [&] { history.Period(PeriodKind::Week, as_of); }},
        {"period_month", [&] { history.Period(PeriodKind::Month, as_of); }},
    };
    for (const Query& query : queries) {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i) times.push_back(Seconds(query.run));
        Bound(("query_" + std::string(query.name) + suffix + "_ms").c_str(), 1000 * MedianOf(times),
              limit);
    }
}

// The queries of a history as of its newest run (what the page and the bulletins ask after
// each run), within 50 ms each; and as of 15 days before ("_mid_month"), the slowest case:
// the window splits two months whose later runs must be left out, within 100 ms. Then
// the whole CSV export.
void QueryFigures(const fs::path& path) {
    History history = History::OpenToRead(path.string());
    Date newest = *history.Covers().newest;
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
// month (the month before is summed); the median of the nine after it, all of that month,
// is the figure of a daily run, against limit_ms.
void RecordingFigures(const fs::path& path, const std::vector<Conference>& conferences, Date day,
                      const std::string& name, double limit_ms) {
    std::mt19937 random(9);
    std::vector<double> opens, recordings;
    double first_of_month = 0;
    for (int i = 0; i < 10; ++i) {
        RunRecord run = DailyRun(conferences, day, random, 500000 + static_cast<std::uint64_t>(i));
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
    Bound(("open_" + name + "_ms").c_str(), 1000 * MedianOf(opens), 2);
    Bound(("open_and_record_" + name + "_ms").c_str(), 1000 * MedianOf(recordings), limit_ms);
    Bound(("open_and_record_" + name + "_summing_a_month_ms").c_str(), 1000 * first_of_month,
          2 * limit_ms);
}

}  // namespace

// With --queries FILE, only the query figures of that history; with --keep, the
// histories made are left in the temporary directory.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--queries") {
        QueryFigures(args[1]);
        return pass ? 0 : 1;
    }
    bool keep = args.size() == 1 && args[0] == "--keep";
    fs::path root =
        fs::temp_directory_path() / ("marfin-history-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    auto bound = [](const char* name, double value, double limit, const char*) {
        Bound(name, value, limit);
    };
    Date first = *marfin::history::ParseDate("2026-01-01");

    marfin::bench::BbsShape large;  // 9,999 conferences, 100 networks
    std::vector<Conference> large_board = ConferencesOf(root / "large-bbs", large);
    fs::path year = root / "year-large.db";
    Recorded large_runs = RecordDays(year, large_board, first, 365);
    std::printf("large_board: %zu conferences, 365 daily runs\n", large_board.size());
    bound("history_year_large_mib", Mib(year), 64, "");
    std::printf("record_large_run_seconds: %.4f\n", large_runs.record_seconds);

    marfin::bench::BbsShape typical{300, 6, 2000, 3};
    std::vector<Conference> typical_board = ConferencesOf(root / "typical-bbs", typical);
    fs::path ten_years = root / "ten-years-typical.db";
    Recorded typical_runs = RecordDays(ten_years, typical_board, first, 3652);
    bound("history_ten_years_typical_mib", Mib(ten_years), 16, "");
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

    // Folding on the large board: one more run, with a retention period of 300 days, folds
    // January and February (the conference figures of 59 runs removed) in its transaction.
    {
        History history = History::Open(year.string(), {std::chrono::milliseconds(5000), 300});
        std::mt19937 random(8);
        RunRecord run = DailyRun(large_board, first + std::chrono::days{366}, random, 100000);
        std::printf("record_large_run_folding_two_months_seconds: %.3f\n",
                    Seconds([&] { history.Record(run); }));
    }
    if (keep) {
        std::printf("histories kept in %s\n", root.c_str());
    } else {
        fs::remove_all(root);
    }
    return pass ? 0 : 1;
}
