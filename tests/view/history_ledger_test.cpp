// 45 days of a small board as marfin records them (a run a day at 03:00, by the clock of
// faketime), held against a ledger of what each day's import log carried, kept apart from
// the history: FarNet's feed goes silent for the last 10 days, PineNet's for two weeks and
// back, a conference's empty network field is mended on day 30, a name of the import log
// differs from a conference's only in letter case, a conference gets its first mail on
// day 40, the import fails one night and is run twice on another. Every figure of the
// page's document, of the bulletins and of the metrics file is the ledger's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "history/calendar.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using history::Date;
using history::DateText;
using std::chrono::days;

constexpr int kDays = 45;
const Date kFirst = *history::ParseDate("2027-01-04");  // a Monday; day 44 is Wed Feb 17
constexpr int kNoRun = 20, kTwice = 25, kMended = 30, kFirstMailOfNew = 40;
constexpr int kFarNetSilent = 35;                     // from this day on
constexpr int kPineNetQuiet = 14, kPineNetBack = 28;  // quiet from the first, back on
const std::vector<std::string> kNetworks = {"Local", "ByteNet", "PineNet", "FarNet"};

struct Conference {
    std::int64_t number;
    const char* name;
    const char* network;  // its box; "" for none
    bool networked;
};
// MCONF.DAT's records, numbered from 1. New Users' network field is empty until it is
// mended to Local.
const Conference kConferences[] = {
    {1, "Main Board", "Local", false},     {2, "New Users", "", false},
    {3, "River General", "Local", false},  {4, "Amiga", "ByteNet", true},
    {5, "C Programming", "ByteNet", true}, {6, "Astronomy", "PineNet", true},
    {7, "Cooking", "PineNet", true},       {8, "Ferry Times", "FarNet", true},
    {9, "Brand New", "ByteNet", true},
};
constexpr const char* kUnknown = "river general";  // every fourth day, and the last

// The ledger: what the import log of each day carried, per conference number.
struct Day {
    Date date;
    bool ran = true;
    std::map<std::int64_t, std::int64_t> mail;  // number: messages
    std::int64_t unknown = 0;
};

std::string Network(const Conference& c, int day) {
    return c.number == 2 && day >= kMended ? "Local" : c.network;
}

std::vector<Day> Ledger() {
    std::vector<Day> ledger;
    for (int d = 0; d < kDays; ++d) {
        Day day{kFirst + days{d}, d != kNoRun, {}, d % 4 == 0 || d == kDays - 1 ? 2 + d % 3 : 0};
        for (const Conference& c : kConferences) {
            std::string network = c.network;
            if (network == "FarNet" && d >= kFarNetSilent) continue;
            if (network == "PineNet" && d >= kPineNetQuiet && d < kPineNetBack) continue;
            if (c.number == 9 && d < kFirstMailOfNew) continue;
            day.mail[c.number] = 1 + (c.number * 7 + d * d + d) % 13 + (c.number == 9 ? 40 : 0);
        }
        ledger.push_back(day);
    }
    return ledger;
}

void WriteBoard(int day) {
    std::vector<test::Conference> records;
    for (const Conference& c : kConferences) {
        records.push_back(
            {c.name, c.number == 2 && day >= kMended ? "Local" : c.network, c.networked});
    }
    test::WriteBytes("bbs/MCONF.DAT", test::ConferenceFile(records));
}

std::string LogOf(const Day& day) {
    std::vector<std::string> lines;
    for (const auto& [number, messages] : day.mail)
        lines.push_back(test::DetailLine(kConferences[number - 1].name, messages));
    if (day.unknown > 0) lines.push_back(test::DetailLine(kUnknown, day.unknown));
    // Each night's log has its date in its header, as the import writes it.
    std::string log = test::ImportLog(lines);
    std::chrono::year_month_day ymd{day.date};
    char started[32];
    std::snprintf(started, sizeof started, "Started %02u-%02u-%04d 03:00:00",
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()));
    return log.replace(log.find("\r\n") + 2, 8, started);
}

// The ledger's sums over the days first to last (whole days, as the history dates runs).
struct Sums {
    std::map<std::string, std::int64_t> networks;  // per box
    std::int64_t all = 0;
    int runs = 0;
};
Sums SumOf(const std::vector<Day>& ledger, Date first, Date last) {
    Sums sums;
    for (const std::string& n : kNetworks) sums.networks[n] = 0;
    for (int d = 0; d < kDays; ++d) {
        const Day& day = ledger[d];
        if (!day.ran || day.date < first || day.date > last) continue;
        ++sums.runs;
        for (const auto& [number, messages] : day.mail) {
            std::string network = Network(kConferences[number - 1], d);
            if (network.empty()) continue;
            sums.networks[network] += messages;
            sums.all += messages;
        }
    }
    return sums;
}

Date DayOf(int d) { return kFirst + days{d}; }

std::string Seconds(int d) {
    return std::to_string(DayOf(d).time_since_epoch().count() * 86400 + 3 * 3600);
}

test::ProcessResult View(const std::vector<std::string>& args) {
    return test::RunProgram(MARFIN_VIEW_BINARY, args, fs::current_path());
}

Json Document(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--history", "h.db", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    test::ProcessResult r = View(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return Json::parse(r.out);
}

// A network's line of a bulletin's totals box: this period's figure, the one before (or
// the box drawing's line), the difference and the percent.
std::vector<std::string> TotalsLine(const std::string& bulletin, const std::string& name) {
    std::istringstream lines(bulletin);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("\xB3 " + name + " ", 0) != 0 || line.find("Area") != std::string::npos)
            continue;
        std::istringstream words(line.substr(2 + name.size()));
        std::vector<std::string> figures;
        for (std::string word; words >> word;) {
            if (word != "\xB3") figures.push_back(word);
        }
        return figures;
    }
    return {};
}

std::string Bulletin(const std::vector<std::string>& period) {
    std::vector<std::string> args = {"--history", "h.db", "-o", "B", "--period"};
    args.insert(args.end(), period.begin(), period.end());
    test::ProcessResult r = View(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return test::ReadBytes("B.BBS");
}

class HistoryLedger : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("command -v faketime >/dev/null 2>&1") != 0) return;
        dir_ = new test::ScratchDirectory;
        ledger_ = Ledger();
        fs::create_directories("gen");
        fs::create_directories("metrics");
        test::WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Ledger BBS"));
        test::WriteBytes("run.cfg",
                         test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
        for (int d = 0; d < kDays; ++d) {
            if (!ledger_[d].ran) continue;
            WriteBoard(d);
            test::WriteBytes("bbs/IMPORT.LOG", LogOf(ledger_[d]));
            for (const char* time : {"03:00:00", "09:30:00"}) {
                if (time[0] == '0' && time[1] == '9' && d != kTwice) continue;
                auto r = test::RunProgram(
                    "faketime",
                    {DateText(ledger_[d].date) + " " + time, MARFIN_BINARY, "--history", "h.db",
                     "--metrics", "metrics/marfin.prom", "run.cfg"},
                    fs::current_path(), {"TZ=UTC"});
                ASSERT_EQ(r.status, 0) << DateText(ledger_[d].date) << ": " << r.err;
            }
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!dir_) GTEST_SKIP() << "faketime is not installed";
        fs::current_path(dir_->Path());
    }

    static test::ScratchDirectory* dir_;
    static std::vector<Day> ledger_;
};
test::ScratchDirectory* HistoryLedger::dir_ = nullptr;
std::vector<Day> HistoryLedger::ledger_;

TEST_F(HistoryLedger, EveryDayOfTheWindowIsTheLedgers) {
    Json document = Document({});
    EXPECT_EQ(document["as_of"], "2027-02-17");
    EXPECT_EQ(document["history"]["runs"], kDays - 1);  // the night without a run
    EXPECT_EQ(document["history"]["repeats"], 1);
    EXPECT_EQ(document["networks"], (Json{"Local", "ByteNet", "PineNet", "FarNet"}));
    const Json& shown = document["days"];
    ASSERT_EQ(shown.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        int d = kDays - 30 + i;
        SCOPED_TRACE("day " + std::to_string(d));
        Sums sums = SumOf(ledger_, DayOf(d), DayOf(d));
        EXPECT_EQ(shown[i]["date"], DateText(DayOf(d)));
        EXPECT_EQ(shown[i]["runs"], sums.runs);
        EXPECT_EQ(shown[i]["before_history"], false);
        for (const std::string& n : kNetworks) EXPECT_EQ(shown[i]["messages"][n], sums.networks[n]);
        EXPECT_EQ(shown[i]["all"], sums.all);
    }
    // The busiest days: the ledger's, most first, then the later day.
    std::vector<std::pair<std::int64_t, int>> by_mail;
    for (int d = kDays - 30; d < kDays; ++d) {
        Sums sums = SumOf(ledger_, DayOf(d), DayOf(d));
        if (sums.all > 0) by_mail.push_back({sums.all, d});
    }
    std::sort(by_mail.begin(), by_mail.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    // The busiest conferences: each conference's mail in its box, most first, then by number.
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> per_conference;
    for (int d = kDays - 30; d < kDays; ++d) {
        if (!ledger_[d].ran) continue;
        for (const auto& [number, messages] : ledger_[d].mail) {
            std::string network = Network(kConferences[number - 1], d);
            if (!network.empty()) per_conference[{number, network}] += messages;
        }
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> busiest;  // messages, number
    for (const auto& [key, messages] : per_conference) busiest.push_back({messages, key.first});
    std::sort(busiest.begin(), busiest.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const Json& top = document["busiest_conferences"]["conferences"];
    ASSERT_EQ(top.size(), 9u);  // every conference of a box that had mail
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i]["number"], busiest[i].second) << i;
        EXPECT_EQ(top[i]["messages"], busiest[i].first) << i;
    }
    ASSERT_EQ(document["busiest_days"].size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(document["busiest_days"][i]["date"], DateText(DayOf(by_mail[i].second))) << i;
        EXPECT_EQ(document["busiest_days"][i]["messages"], by_mail[i].first) << i;
    }
}

TEST_F(HistoryLedger, TheSilentFeedAndTheMonths) {
    Json document = Document({});
    ASSERT_EQ(document["silent_feeds"].size(), 1u);
    const Json& feed = document["silent_feeds"][0];
    EXPECT_EQ(feed["network"], "FarNet");
    EXPECT_EQ(feed["last_mail"], DateText(DayOf(kFarNetSilent - 1)));
    EXPECT_EQ(feed["quiet_runs"], kDays - kFarNetSilent);
    EXPECT_EQ(feed["quiet_first"], DateText(DayOf(kFarNetSilent)));
    EXPECT_EQ(feed["quiet_last"], DateText(DayOf(kDays - 1)));

    const Json& months = document["months"];
    ASSERT_EQ(months.size(), 12u);
    for (int m = 0; m < 10; ++m) EXPECT_EQ(months[m]["before_history"], true) << m;
    struct Month {
        const Json& shown;
        Date first, last;
        bool so_far;
    } cases[] = {{months[10], DayOf(0), *history::ParseDate("2027-01-31"), false},
                 {months[11], *history::ParseDate("2027-02-01"), DayOf(kDays - 1), true}};
    for (const Month& month : cases) {
        Sums sums = SumOf(ledger_, month.first, month.last);
        EXPECT_EQ(month.shown["so_far"], month.so_far);
        EXPECT_EQ(month.shown["runs"], sums.runs);
        for (const std::string& n : kNetworks)
            EXPECT_EQ(month.shown["messages"][n], sums.networks[n]) << n;
        EXPECT_EQ(month.shown["all"], sums.all);
    }
}

// This week and month like for like: the week so far against last week's same days; the
// month so far against January's, of which the history lacks the first three.
TEST_F(HistoryLedger, ComparisonsAreLikeForLike) {
    struct Case {
        std::vector<std::string> args;
        const char* which;
        Date first, last, previous_first, previous_last;
        bool so_far, partial;
    } cases[] = {
        {{}, "week", DayOf(42), DayOf(44), DayOf(35), DayOf(37), true, false},
        {{}, "month", DayOf(28), DayOf(44), DayOf(-3), DayOf(13), true, true},
        // As of a Sunday: the week is complete, against the whole week before, when
        // PineNet was quiet: its mail is back, not new.
        {{"--as-of", "2027-02-07"},
         "week",
         DayOf(28),
         DayOf(34),
         DayOf(21),
         DayOf(27),
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.which) + " to " + DateText(c.last));
        Json compared = Document(c.args)["comparisons"][c.which];
        EXPECT_EQ(compared["current"]["first"], DateText(c.first));
        EXPECT_EQ(compared["current"]["last"], DateText(c.last));
        EXPECT_EQ(compared["previous"]["first"], DateText(c.previous_first));
        EXPECT_EQ(compared["previous"]["last"], DateText(c.previous_last));
        EXPECT_EQ(compared["so_far"], c.so_far);
        EXPECT_EQ(compared["history_begins"], c.partial ? Json(DateText(DayOf(0))) : Json());
        Sums now = SumOf(ledger_, c.first, c.last);
        Sums before = SumOf(ledger_, c.previous_first, c.previous_last);
        ASSERT_EQ(compared["networks"].size(), kNetworks.size());
        for (std::size_t i = 0; i < kNetworks.size(); ++i) {
            const Json& line = compared["networks"][i];
            const std::string& n = kNetworks[i];
            EXPECT_EQ(line["network"], n);
            EXPECT_EQ(line["current"], now.networks[n]) << n;
            if (c.partial) {
                EXPECT_TRUE(line["previous"].is_null()) << n;
                EXPECT_TRUE(line["percent"].is_null()) << n;
                continue;
            }
            EXPECT_EQ(line["previous"], before.networks[n]) << n;
            EXPECT_EQ(line["difference"], now.networks[n] - before.networks[n]) << n;
            EXPECT_EQ(line["percent"].is_null(), before.networks[n] == 0) << n;
            EXPECT_EQ(line["first_mail"], false) << n;
        }
        EXPECT_EQ(compared["all"]["current"], now.all);
    }
    Json back = Document({"--as-of", "2027-02-07"})["comparisons"]["week"]["networks"][2];
    EXPECT_EQ(back["network"], "PineNet");
    EXPECT_EQ(back["previous"], 0);
    EXPECT_GT(back["current"], 0);
}

// The cause mended on day 30 shows as fixed, with its conference and its days; the name
// of the import log is hinted at its conference; Brand New's first mail is marked.
TEST_F(HistoryLedger, TheUnlistedMailTheFixedCauseAndTheNewConference) {
    Json document = Document({"--dormant-days", "9"});
    const Json& unlisted = document["unlisted_mail"];
    ASSERT_EQ(unlisted["unshown_tallies"].size(), 1u);
    const Json& empty = unlisted["unshown_tallies"][0];
    std::int64_t new_users = 0;
    int runs = 0;
    for (int d = kDays - 30; d < kMended; ++d) {
        if (!ledger_[d].ran) continue;
        ++runs;
        new_users += ledger_[d].mail.at(2);
    }
    EXPECT_EQ(empty["file"], ".DAT");
    EXPECT_EQ(empty["messages"], new_users);
    EXPECT_EQ(empty["runs"], runs);
    EXPECT_EQ(empty["first_run"], DateText(DayOf(kDays - 30)) + " 03:00");
    EXPECT_EQ(empty["last_run"], DateText(DayOf(kMended - 1)) + " 03:00");
    EXPECT_EQ(empty["runs_since"], kDays - kMended);
    EXPECT_EQ(empty["fixed"], true);
    EXPECT_EQ(
        empty["conferences"],
        (Json{{{"number", 2}, {"name", "New Users"}, {"network", ""}, {"messages", new_users}}}));

    ASSERT_EQ(unlisted["unknown_names"].size(), 1u);
    const Json& unknown = unlisted["unknown_names"][0];
    std::int64_t unknown_mail = 0;
    for (int d = kDays - 30; d < kDays; ++d) {
        if (ledger_[d].ran) unknown_mail += ledger_[d].unknown;
    }
    EXPECT_EQ(unknown["name"], kUnknown);
    EXPECT_EQ(unknown["messages"], unknown_mail);
    EXPECT_EQ(unknown["fixed"], false);
    EXPECT_EQ(unknown["like"], (Json{{{"number", 3},
                                      {"name", "River General"},
                                      {"network", "Local"},
                                      {"differs", "letter_case"}}}));

    EXPECT_EQ(document["new_conferences"],
              (Json{{{"number", 9},
                     {"name", "Brand New"},
                     {"network", "ByteNet"},
                     {"first_mail", DateText(DayOf(kFirstMailOfNew))}}}));
    bool marked = false;
    for (const Json& c : document["busiest_conferences"]["conferences"]) {
        EXPECT_EQ(c["new"], c["number"] == 9) << c["name"];
        marked = marked || c["new"] == true;
    }
    EXPECT_TRUE(marked);
    EXPECT_EQ(document["dormant"]["conferences"],
              (Json{{{"number", 8},
                     {"name", "Ferry Times"},
                     {"network", "FarNet"},
                     {"last_mail", DateText(DayOf(kFarNetSilent - 1))}}}));
}

// The bulletins: the last complete week and month by default, the week so far on request,
// each network's line the ledger's; a span before the history is no figure.
TEST_F(HistoryLedger, TheBulletinsFiguresAreTheLedgers) {
    struct Case {
        std::vector<std::string> period;
        Date first, last, previous_first, previous_last;
        bool partial;
    } cases[] = {
        {{"week"}, DayOf(35), DayOf(41), DayOf(28), DayOf(34), false},
        {{"week", "--so-far"}, DayOf(42), DayOf(44), DayOf(35), DayOf(37), false},
        {{"month"}, DayOf(-3), DayOf(27), DayOf(-34), DayOf(-4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period[0] + (c.period.size() > 1 ? " so far" : ""));
        std::string bulletin = Bulletin(c.period);
        Sums now = SumOf(ledger_, c.first, c.last);
        Sums before = SumOf(ledger_, c.previous_first, c.previous_last);
        for (const std::string& n : kNetworks) {
            std::vector<std::string> line = TotalsLine(bulletin, n);
            ASSERT_GE(line.size(), 3u) << n << "\n" << bulletin;
            EXPECT_EQ(line[0], std::to_string(now.networks[n])) << n;
            if (c.partial) {
                EXPECT_EQ(line[1], "\xC4") << n;
                EXPECT_EQ(line[2], "\xC4") << n;
                continue;
            }
            EXPECT_EQ(line[1], std::to_string(before.networks[n])) << n;
            std::int64_t difference = now.networks[n] - before.networks[n];
            EXPECT_EQ(line[2], (difference > 0 ? "+" : "") + std::to_string(difference)) << n;
        }
        EXPECT_EQ(TotalsLine(bulletin, "All networks")[0], std::to_string(now.all));
        // The night without a run is January's; days before the first run are not such.
        EXPECT_EQ(bulletin.find("no run") != std::string::npos, c.partial);
        if (c.partial) {
            EXPECT_NE(bulletin.find("\xB3 Sun Jan 24  no run "), std::string::npos);
            EXPECT_NE(bulletin.find("Last Month: the history begins on Mon Jan 04,2027"),
                      std::string::npos);
            EXPECT_NE(bulletin.find("\xB3 Fri Jan 01  before the history "), std::string::npos);
        }
    }
    // The silent feed's week: all gone, told in red in the colour bulletin.
    std::string plain = Bulletin({"week"});
    EXPECT_EQ(TotalsLine(plain, "FarNet")[3], "-100%");
    EXPECT_NE(test::ReadBytes("B.ANS").find("\x1b[31m"), std::string::npos);
}

// The metrics file of the last run: each network's latest mail, the silent one's included,
// as the ledger dates it.
TEST_F(HistoryLedger, TheMetricsTellEachNetworksLatestMail) {
    std::string text = test::ReadBytes("metrics/marfin.prom");
    struct Case {
        const char* network;
        int last_day;
    } cases[] = {{"Local", kDays - 1},
                 {"ByteNet", kDays - 1},
                 {"PineNet", kDays - 1},
                 {"FarNet", kFarNetSilent - 1}};
    for (const Case& c : cases) {
        EXPECT_NE(text.find("\nmarfin_network_last_mail_timestamp_seconds{network=\"" +
                            std::string(c.network) + "\"} " + Seconds(c.last_day) + "\n"),
                  std::string::npos)
            << c.network << "\n"
            << text;
    }
    EXPECT_NE(text.find("\nmarfin_messages{network=\"FarNet\"} 0\n"), std::string::npos);
}

}  // namespace
}  // namespace marfin
