// The queries that read conference figures, held against the runs themselves: a small
// board over a year and a half (conferences renamed, moved to another network, quiet for
// months, new late on; second runs on some days, runs recorded late, months folded) and,
// for many as-of dates, the busiest conferences, the new ones, the dormant ones and the
// bulletins' conferences (of the period so far and of the last complete one) as a plain
// reading of the runs gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "history/database.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"

namespace marfin {
namespace {

using history::Date;
using history::DateText;
using history::Days;
using history::History;
using history::RunRecord;
using std::chrono::days;

using test::D;

struct Identity {
    std::int64_t number;
    std::string name;
    std::string network;
    auto operator<=>(const Identity&) const = default;
};

struct ModelRun {
    Date day;
    std::vector<std::pair<Identity, std::int64_t>> mail;  // messages > 0 only
};

// Conference n on day d of the history (from 0): its name and network, or nothing when
// it does not exist yet; and whether it is quiet then.
std::optional<Identity> ConferenceOn(int n, int d) {
    static const char* networks[] = {"Local", "ByteNet", "PineNet"};
    Identity c{n, "Conference " + std::to_string(n), networks[n % 3]};
    if (n == 9 && d >= 200) c.name = "Renamed Nine";  // renamed
    if (n == 11 && d >= 250) c.network = "FidoNet";   // moved to another network
    if (n == 12 && d < 300) return std::nullopt;      // new late on
    if (n == 13 && d < 250) return std::nullopt;
    return c;
}

bool Quiet(int n, int d) {
    return (n == 4 && d >= 100) ||             // stops for good
           (n == 7 && (d < 30 || d > 60)) ||   // one month of mail only
           (n == 5 && d >= 150 && d < 280) ||  // quiet for four months, then back
           (n == 8 && d % 40 >= 5) ||          // a few days in every forty
           (n == 13 && d < 455);               // and its earlier mail recorded later
}

// A run of day d; with every_conference, quiet ones have mail too (an import that comes
// late may carry a quiet conference's latest mail).
ModelRun MakeRun(Date first, int d, std::uint32_t seed, bool every_conference = false) {
    ModelRun run{first + days{d}, {}};
    std::uint32_t state = seed * 2654435761u + 17;
    for (int n = 1; n <= 13; ++n) {
        state = state * 1103515245u + 12345u;
        std::optional<Identity> c = ConferenceOn(n, d);
        std::int64_t messages = (state >> 16) % 6 + every_conference;
        if (!c || (Quiet(n, d) && !every_conference) || messages == 0) continue;
        run.mail.push_back({*c, messages});
    }
    return run;
}

RunRecord RecordOf(const ModelRun& run, const std::string& time, std::uint64_t log) {
    RunRecord record;
    record.stamp = DateText(run.day) + " " + time;
    record.system_name = "Model BBS";
    record.log_size = log;
    std::map<std::string, std::int64_t> totals;
    for (const char* network : {"Local", "ByteNet", "PineNet", "FidoNet"}) totals[network] = 0;
    for (const auto& [c, messages] : run.mail) {
        record.conferences.push_back({c.number, c.name, c.network, messages});
        totals[c.network] += messages;
    }
    for (const auto& [network, messages] : totals)
        record.networks.push_back({network, 4, 0, messages});
    return record;
}

// What the history holds, read plainly: every run, the recording order of each
// conference's first run, and the first month not folded.
struct Model {
    std::vector<ModelRun> runs;
    std::map<Identity, int> order;  // its conference_id order
    std::string folded_before;

    std::string Month(Date day) const { return history::MonthText(day); }
    bool Folded(Date day) const { return Month(day) < folded_before; }

    // Messages per conference over days, the folded months not held whole left out.
    std::map<Identity, std::int64_t> Sums(const Days& window, bool& partial) const {
        std::map<Identity, std::int64_t> sums;
        for (const ModelRun& run : runs) {
            if (!window.Contains(run.day)) continue;
            Days month = history::PeriodOf(history::PeriodKind::Month, run.day);
            if (Folded(run.day) && !(window.Contains(month.first) && window.Contains(month.last))) {
                partial = true;
                continue;
            }
            for (const auto& [c, messages] : run.mail) sums[c] += messages;
        }
        return sums;
    }
};

std::vector<history::ConferenceTotal> ExpectedBusiest(const Model& model, Date as_of,
                                                      bool& partial) {
    std::vector<history::ConferenceTotal> expected;
    for (const auto& [c, messages] : model.Sums({as_of - days{29}, as_of}, partial)) {
        expected.push_back({c.number, c.name, c.network, messages});
    }
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        if (a.messages != b.messages) return a.messages > b.messages;
        if (a.number != b.number) return a.number < b.number;
        return std::tie(a.network, a.name) < std::tie(b.network, b.name);
    });
    return expected;
}

// As the dormant list is defined: numbers with mail before the 90 days and none in them,
// under the name of their latest mail; the date of that mail unless it lies after as_of.
std::vector<std::tuple<std::int64_t, std::string, std::string, std::string>> ExpectedDormant(
    const Model& model, Date as_of, bool& covered) {
    Days window{as_of - days{89}, as_of};
    Date first_run = model.runs.front().day;
    for (const ModelRun& run : model.runs) first_run = std::min(first_run, run.day);
    covered = first_run < window.first;
    if (!covered) return {};
    struct Span {
        Date first, last;
    };
    std::map<Identity, Span> spans;
    for (const ModelRun& run : model.runs) {
        for (const auto& mail : run.mail) {
            auto [at, added] = spans.emplace(mail.first, Span{run.day, run.day});
            at->second.first = std::min(at->second.first, run.day);
            at->second.last = std::max(at->second.last, run.day);
        }
    }
    struct Number {
        std::optional<Date> first, last;
        const Identity* latest = nullptr;
        int order = 0;
    };
    std::map<std::int64_t, Number> numbers;
    for (const auto& [c, span] : spans) {
        if (span.first > as_of) continue;
        Number& n = numbers[c.number];
        if (!n.first || span.first < *n.first) n.first = span.first;
        int order = model.order.at(c);
        if (!n.last || span.last > *n.last || (span.last == *n.last && order < n.order)) {
            n.last = span.last;
            n.latest = &c;
            n.order = order;
        }
    }
    bool partial = false;
    std::set<std::int64_t> with_mail;
    for (Date first = history::MonthStart(window.first); first <= window.last;
         first = history::PeriodOf(history::PeriodKind::Month, first).last + days{1}) {
        Days month = history::PeriodOf(history::PeriodKind::Month, first);
        Days part{std::max(month.first, window.first), std::min(month.last, window.last)};
        for (const auto& [c, messages] : model.Sums(part, partial)) {
            if (messages > 0) with_mail.insert(c.number);
        }
    }
    std::vector<std::tuple<std::int64_t, std::string, std::string, std::string>> expected;
    for (const auto& [number, n] : numbers) {
        if (*n.first >= window.first) continue;
        if (*n.last > as_of) {
            if (!partial && with_mail.count(number) == 0) {
                expected.emplace_back(number, n.latest->name, n.latest->network, "");
            }
        } else if (*n.last < window.first) {
            expected.emplace_back(number, n.latest->name, n.latest->network, DateText(*n.last));
        }
    }
    return expected;
}

// As the new conferences are defined: numbers whose earliest mail lies in the 30 days and
// after the first run's day, under the name and network of that mail.
std::map<std::int64_t, std::pair<Identity, std::string>> ExpectedNew(const Model& model,
                                                                     Date as_of) {
    Days window{as_of - days{29}, as_of};
    Date first_run = model.runs.front().day;
    std::map<std::int64_t, std::pair<Identity, Date>> earliest;
    for (const ModelRun& run : model.runs) {
        first_run = std::min(first_run, run.day);
        for (const auto& [c, messages] : run.mail) {
            auto [at, added] = earliest.emplace(c.number, std::pair{c, run.day});
            if (!added && run.day < at->second.second) at->second = {c, run.day};
        }
    }
    std::map<std::int64_t, std::pair<Identity, std::string>> expected;
    for (const auto& [number, first] : earliest) {
        if (window.Contains(first.second) && first.second > first_run)
            expected.emplace(number, std::pair{first.first, DateText(first.second)});
    }
    return expected;
}

TEST(HistoryModel, QueriesAgreeWithThePlainReadingOfTheRuns) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db", {std::chrono::milliseconds(5000), 120});
    Model model;
    const Date first = D("2026-01-01");
    const int span = 460;
    std::uint64_t log = 0;
    auto record = [&](const ModelRun& run, const std::string& time) {
        for (const auto& mail : run.mail) {
            model.order.emplace(mail.first, static_cast<int>(model.order.size()));
        }
        model.runs.push_back(run);
        history.Record(RecordOf(run, time, ++log));
    };
    for (int d = 0; d < span; ++d) {
        record(MakeRun(first, d, static_cast<std::uint32_t>(d)), "03:00");
        if (d % 10 == 3) record(MakeRun(first, d, 1000u + static_cast<std::uint32_t>(d)), "15:00");
        // Runs recorded late: into a month summed (60 days back), into one folded (200); two
        // of them carry mail of the quiet conferences, the second the first mail of 13.
        if (d % 50 == 49) {
            record(MakeRun(first, d - 60, 2000u + static_cast<std::uint32_t>(d), d == 249),
                   "22:00");
        }
        if (d == 457) record(MakeRun(first, d - 200, 3000, true), "22:30");
    }
    {
        history::Database database("h.db", SQLITE_OPEN_READONLY);
        history::Statement store(database, "SELECT value FROM store WHERE key = 'folded_before'");
        ASSERT_TRUE(store.Step());
        model.folded_before = store.Text(0);
    }
    ASSERT_GT(model.folded_before, "2026-10");  // several months folded

    int partial_windows = 0, dormant_lists = 0, new_lists = 0;
    for (int d = 0; d < span + 5; d += 3) {
        Date as_of = first + days{d};
        SCOPED_TRACE("as of " + DateText(as_of));

        bool partial = false;
        auto expected = ExpectedBusiest(model, as_of, partial);
        history::BusiestConferences busiest = history.Busiest(as_of, 1000);
        EXPECT_EQ(busiest.partial, partial);
        ASSERT_EQ(busiest.conferences.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(std::tie(busiest.conferences[i].number, busiest.conferences[i].name,
                               busiest.conferences[i].network, busiest.conferences[i].messages),
                      std::tie(expected[i].number, expected[i].name, expected[i].network,
                               expected[i].messages));
        }
        partial_windows += partial;

        auto new_expected = ExpectedNew(model, as_of);
        std::map<std::int64_t, std::pair<Identity, std::string>> new_found;
        for (const history::NewConference& c : history.NewConferences(as_of)) {
            new_found.emplace(
                c.conference.number,
                std::pair{Identity{c.conference.number, c.conference.name, c.conference.network},
                          DateText(c.first_mail)});
        }
        EXPECT_EQ(new_found, new_expected);
        for (const history::ConferenceTotal& c : busiest.conferences)
            EXPECT_EQ(c.first_mail_in_window, new_expected.count(c.number) > 0) << c.number;
        new_lists += !new_found.empty();

        bool covered = false;
        auto dormant_expected = ExpectedDormant(model, as_of, covered);
        history::DormantConferences dormant = history.Dormant(as_of);
        EXPECT_EQ(dormant.covered, covered);
        std::vector<std::tuple<std::int64_t, std::string, std::string, std::string>> got;
        for (const auto& c : dormant.conferences) {
            got.emplace_back(c.number, c.name, c.network,
                             c.last_mail ? DateText(*c.last_mail) : "");
        }
        EXPECT_EQ(got, dormant_expected);
        dormant_lists += !got.empty();

        for (auto [kind, shown] :
             {std::pair{history::PeriodKind::Week, history::PeriodShown::SoFar},
              std::pair{history::PeriodKind::Month, history::PeriodShown::SoFar},
              std::pair{history::PeriodKind::Week, history::PeriodShown::LastComplete},
              std::pair{history::PeriodKind::Month, history::PeriodShown::LastComplete}}) {
            history::PeriodReport report = history.Period(kind, as_of, shown);
            bool period_partial = false;
            auto sums = model.Sums(report.compared.current, period_partial);
            EXPECT_EQ(report.partial, period_partial);
            std::map<Identity, std::int64_t> listed;
            for (const auto& network : report.networks) {
                for (const auto& c : network.conferences) {
                    listed[{c.number, c.name, network.network}] += c.messages;
                }
            }
            EXPECT_EQ(listed, sums);
        }
    }
    // The plain reading met what it is there to check.
    EXPECT_GT(partial_windows, 5);
    EXPECT_GT(dormant_lists, 20);
    EXPECT_GT(new_lists, 5);
}

}  // namespace
}  // namespace marfin
