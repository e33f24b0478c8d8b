// The conference records decoded as marfin's loader decodes them; the runs made from them.
#include "history_runs.h"

#include <chrono>
#include <map>

#include "bbs/conference_config.h"
#include "common/fixed_field.h"
#include "tally/tally_record.h"

namespace marfin::bench {

// Encodes the conferences as configuration file bytes and decodes them again, so names and
// networks come from the decoded records and not straight from the input.
std::vector<BoardConference> BoardConferences(const std::vector<test::Conference>& conferences) {
    bbs::ConferenceConfiguration config = test::Configuration(test::ConferenceFile(conferences));
    std::vector<BoardConference> board;
    // Conference numbers start at 1 and the records at index 0, so conference n is records[n - 1].
    for (std::size_t n = 1; n <= config.record_count; ++n) {
        const bbs::ConferenceRecord& record = config.records[n - 1];
        board.push_back({static_cast<std::int64_t>(n),
                         Fit(record.ConferenceName.value_or(""), tally::kNameWidth),
                         std::string(bbs::ConferenceNetworkName(record, n))});
    }
    return board;
}

history::RunRecord DailyRun(const std::vector<BoardConference>& conferences, history::Date day,
                            std::mt19937& random, std::uint64_t log) {
    history::RunRecord run;
    run.stamp = history::DateText(day) + " 03:00";
    run.system_name = "Synthetic Benchmark BBS";
    run.log_size = log;
    // Spreads log over the first eight hash bytes, lowest first: 500000 (0x07A120) gives 20, A1,
    // 07 and then zeros. Runs with different log values therefore differ in both size and hash.
    for (std::size_t i = 0; i < 8; ++i)
        run.log_hash[i] = static_cast<unsigned char>(log >> (8 * i));
    std::map<std::string, std::size_t> line_of;
    for (const BoardConference& c : conferences) {
        // The remainder is 0 to 29, so adding 1 leaves no conference without mail. One draw per
        // conference moves the caller's generator on, so the next day gets other figures.
        std::int64_t messages = 1 + static_cast<std::int64_t>(random() % 30);
        run.conferences.push_back({c.number, c.name, c.network, messages});
        // The index offered is the place the next totals line would take. A new network keeps it
        // and its line is pushed at once; a network seen before gives back its earlier index. An
        // index stays valid when the vector grows, where a pointer would not.
        auto [at, added] = line_of.emplace(c.network, run.networks.size());
        if (added) run.networks.push_back({c.network, 0, 0, 0});
        history::NetworkTotals& totals = run.networks[at->second];
        ++totals.conferences;
        ++totals.receiving;
        totals.messages += messages;
    }
    run.unknown_names = {{"Unknown Echo 991", 3}, {"Unknown Echo 995", 1}};
    run.unshown_files = {{".DAT", {""}, 5, test::TallyRecordBytes(1, "New Users", 5)}};
    return run;
}

void RecordDailyRuns(const std::filesystem::path& path,
                     const std::vector<BoardConference>& conferences, history::Date first, int days,
                     std::vector<double>* seconds) {
    history::History history = history::History::Open(path.string());
    // The fixed seed makes repeated calls with the same arguments record the same figures.
    std::mt19937 random(7);
    for (int day = 0; day < days; ++day) {
        history::RunRecord run = DailyRun(conferences, first + std::chrono::days{day}, random,
                                          static_cast<std::uint64_t>(day + 1));
        // The clock starts once the run is built, so only Record is timed, not the opening of the
        // history or the making of the data.
        auto start = std::chrono::steady_clock::now();
        history.Record(run);
        if (seconds) {
            seconds->push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
}

}  // namespace marfin::bench
