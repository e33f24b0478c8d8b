// The sample history's board and its days: a table of conferences with their daily rates,
// and the few days that differ from the others.
#include "sample_history.h"

#include <cmath>
#include <random>

#include "history/history.h"
#include "support/bbs_fixture.h"

namespace marfin::bench {

namespace {

using history::RunRecord;

struct Network {
    const char* name;
    const char* hostile;
    std::int64_t conferences;  // in the network, as the totals box counts them
};

// The totals box's order. HarborLinkEU's feed goes silent for the last 4 days.
const Network kNetworks[] = {
    {"Local", "Local", 10},
    {"ByteNet", "</pre><b>Net</b>", 10},
    {"PineNet", "PineNet", 8},
    {"HarborLink", "Harbor&amp;Link", 5},
    {"HarborLinkEU", "<script>EU</script>", 2},
};
constexpr std::size_t kByteNet = 1, kPineNet = 2, kSilent = 4;

enum class Pattern {
    Daily,
    Mondays,  // the sysop's announcements
    Early,    // only in the first 20 days: dormant once the history is long enough
};

struct Conference {
    std::int64_t number;
    const char* name;
    const char* hostile;
    std::size_t network;
    double rate;  // messages on an ordinary weekday
    Pattern pattern = Pattern::Daily;
};

const Conference kConferences[] = {
    {1, "Main Board", "Main Board", 0, 4},
    {4, "Sysop Announcements", "Sysop Announcements", 0, 5, Pattern::Mondays},
    {5, "Amiga Users", "Amiga Users", 1, 3},
    {7, "BBS Software", "BBS Software", 1, 3},
    {8, "C Programming", "C Programming", 1, 8},
    {10, "Games Chat", "Games Chat", 1, 3},
    {12, "Modem Talk", "Modem Talk", 1, 5},
    {13, "OS/2 Forum", "OS/2 Forum", 1, 4},
    {14, "Sysop Corner", "Sysop Corner", 1, 1},
    {15, "Astronomy", "Astronomy", 2, 6},
    {16, "Gardening", "Gardening", 2, 6},
    {18, "Woodworking", "Woodworking", 2, 3},
    {19, "Cooking", "<script>alert(1)</script>", 2, 11},
    {20, "Birdwatching", "\x01\x7f \xb3\xc4\xda \xe1 glyphs", 2, 8},
    {21, "Fishing Tales", "Tales, \"tall\" ones", 2, 5},
    {22, "Harbor News", "Harbor News", 3, 4},
    {23, "Boat Sales", "Boat Sales", 3, 4},
    {24, "Tide Tables", "Tide Tables", 3, 3},
    {25, "Sailing Stories With A Lo", "Sailing Stories With A Lo", 3, 2},
    {26, "Harbor Archive", "<img src=x onerror=al()>", 3, 3, Pattern::Early},
    {27, "Ferry Times", "x\x1b]0;owned\x07\x1b[6n", 4, 8},
};

// A name that ByteNet's conference 11 and PineNet's 17 share: each of its messages
// counts in both boxes.
constexpr std::int64_t kSharedByteNet = 11, kSharedPineNet = 17;

class Board {
public:
    Board(const SampleShape& shape) : shape_(shape), random_(20261223) {}

    RunRecord Run(int day, const char* time, double share) {
        RunRecord run;
        history::Date date = shape_.last - std::chrono::days{shape_.days - 1 - day};
        run.stamp = history::DateText(date) + " " + time;
        run.system_name = "Marrow Creek BBS";
        run.log_size = 4096 + static_cast<std::uint64_t>(++logs_);
        for (std::size_t i = 0; i < 8; ++i)
            run.log_hash[i] = static_cast<unsigned char>(run.log_size >> (8 * i));
        for (const Network& n : kNetworks)
            run.networks.push_back({Pick(n.name, n.hostile), n.conferences, 0, 0});
        unsigned weekday = std::chrono::weekday{date}.iso_encoding();  // Monday 1 ... Sunday 7
        double week = weekday >= 6 ? 1.4 : weekday == 1 ? 1.2 : 1.0;
        for (const Conference& c : kConferences) {
            bool silent = c.network == kSilent && day >= shape_.days - 4;
            bool quiet = (c.pattern == Pattern::Mondays && weekday != 1) ||
                         (c.pattern == Pattern::Early && day >= 20);
            if (silent || quiet) continue;
            Add(run, c.number, Pick(c.name, c.hostile), c.network,
                Messages(c.rate * week * share * Trend(c.network, day)));
        }
        std::int64_t chat = Messages(2 * share);
        const char* chat_name = Pick("Chat", "&lt;Chat&gt; 'q'");
        Add(run, kSharedByteNet, chat_name, kByteNet, chat);
        Add(run, kSharedPineNet, chat_name, kPineNet, chat);
        if (chat > 0) {
            run.shared_names.push_back(
                {chat_name, {run.networks[kByteNet].name, run.networks[kPineNet].name}, chat});
        }
        if (day % 3 == 0) {
            run.unknown_names.push_back(
                {Pick("Nowhere Echo", "</section><h1>not heading"), 2 + day % 2});
        }
        // New Users has an empty network field, Trivia one misspelled.
        std::int64_t unshown = Messages(5 * share);
        run.unshown_files.push_back(
            {".DAT",
             {""},
             unshown,
             test::TallyRecordBytes(29, "New Users", static_cast<int>(unshown))});
        if (day % 7 == 1) {
            const char* field = Pick("LOCAL", "<!-- a");
            std::int64_t comments = 1 + day % 3;
            run.unshown_files.push_back(
                {std::string(field) + ".DAT",
                 {field},
                 comments,
                 test::TallyRecordBytes(30, "Trivia", static_cast<int>(comments))});
        }
        return run;
    }

private:
    const char* Pick(const char* plain, const char* hostile) const {
        return shape_.hostile ? hostile : plain;
    }

    // ByteNet fades over the history, PineNet grows.
    double Trend(std::size_t network, int day) const {
        double along = static_cast<double>(day) / static_cast<double>(shape_.days);
        if (network == kByteNet) return 1.2 - 0.4 * along;
        if (network == kPineNet) return 0.8 + 0.6 * along;
        return 1.0;
    }

    // About mean messages, give or take 40%.
    std::int64_t Messages(double mean) {
        double noise = 0.6 + 0.8 * static_cast<double>(random_() % 1001) / 1000.0;
        return std::llround(mean * noise);
    }

    static void Add(RunRecord& run, std::int64_t number, const char* name, std::size_t network,
                    std::int64_t messages) {
        if (messages <= 0) return;
        history::NetworkTotals& totals = run.networks[network];
        run.conferences.push_back({number, name, totals.name, messages});
        ++totals.receiving;
        totals.messages += messages;
    }

    SampleShape shape_;
    std::mt19937 random_;
    int logs_ = 0;
};

}  // namespace

std::vector<RunRecord> SampleRuns(const SampleShape& shape) {
    Board board(shape);
    std::vector<RunRecord> runs;
    for (int day = 0; day < shape.days; ++day) {
        if (day == shape.days - 13) continue;  // the import failed that night: no run
        runs.push_back(board.Run(day, "03:00", 1.0));
        if (day == shape.days - 6) runs.push_back(board.Run(day, "15:00", 0.5));  // one more
        if (day == shape.days - 3) {
            // The sysop ran marfin again on the same import log: a repeat, not counted twice.
            RunRecord again = runs.back();
            again.stamp.replace(11, 5, "09:30");
            runs.push_back(again);
        }
    }
    return runs;
}

void WriteSampleHistory(const std::string& path, const SampleShape& shape) {
    history::History history = history::History::Open(path);
    for (const RunRecord& run : SampleRuns(shape)) history.Record(run);
}

}  // namespace marfin::bench
