// The queries on a small history made by hand: each window takes exactly the runs dated
// in it (days without a run give 0, runs of one day are summed, nothing after the as-of
// date counts), weeks run Monday to Sunday and months are calendar months.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "history/calendar.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "support/files.h"

namespace marfin {
namespace {

using history::Date;
using history::DateText;
using history::History;
using history::RunRecord;

using test::D;

using test::Mail;

RunRecord RunOn(const std::string& stamp, const std::vector<Mail>& mail) {
    return test::RunOfMail(stamp, mail);
}

std::vector<std::int64_t> Series(const history::DailyMail& daily, const std::string& network) {
    for (const auto& n : daily.networks) {
        if (n.network == network) return n.messages;
    }
    return {};
}

TEST(HistoryQueries, MessagesPerDayOfTheLast30Days) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(RunOn("2026-11-23 03:00", {{"ByteNet", 5, "Amiga", 100}}));  // a day too early
    history.Record(RunOn("2026-11-24 03:00", {{"ByteNet", 5, "Amiga", 3}}));  // the window's first
    history.Record(RunOn("2026-12-20 03:00", {{"PineNet", 15, "Astronomy", 4}}));
    history.Record(
        RunOn("2026-12-20 15:00", {{"PineNet", 15, "Astronomy", 6}, {"Local", 1, "Main", 1}}));
    history.Record(RunOn("2026-12-23 03:00", {{"ByteNet", 5, "Amiga", 2}}));
    history.Record(RunOn("2026-12-24 03:00", {{"ByteNet", 5, "Amiga", 50}}));  // after as of

    history::DailyMail daily = history.MailPerDay(D("2026-12-23"));
    EXPECT_EQ(DateText(daily.days.first), "2026-11-24");
    EXPECT_EQ(DateText(daily.days.last), "2026-12-23");
    std::vector<std::int64_t> bytenet(30, 0), pinenet(30, 0), local(30, 0);
    bytenet[0] = 3;
    bytenet[29] = 2;
    pinenet[26] = 10;  // two runs on the 20th
    local[26] = 1;
    EXPECT_EQ(Series(daily, "ByteNet"), bytenet);
    EXPECT_EQ(Series(daily, "PineNet"), pinenet);
    EXPECT_EQ(Series(daily, "Local"), local);
    std::vector<int> runs(30, 0);
    runs[0] = 1;
    runs[26] = 2;
    runs[29] = 1;
    EXPECT_EQ(daily.runs, runs);
    ASSERT_EQ(daily.networks.size(), 3u);  // in the totals box's order
    EXPECT_EQ(daily.networks[0].network, "Local");
    EXPECT_EQ(daily.networks[1].network, "ByteNet");
    EXPECT_EQ(daily.networks[2].network, "PineNet");
}

TEST(HistoryQueries, ANetworkGoneFromTheTotalsBoxComesAfterTheOthers) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    RunRecord old = RunOn("2026-12-01 03:00", {});
    old.networks.insert(old.networks.begin(), {"FidoNet", 3, 1, 9});
    history.Record(old);
    history.Record(RunOn("2026-12-02 03:00", {}));
    auto daily = history.MailPerDay(D("2026-12-02"));
    ASSERT_EQ(daily.networks.size(), 4u);
    EXPECT_EQ(daily.networks[3].network, "FidoNet");
    EXPECT_EQ(daily.networks[3].messages[28], 9);
}

// 2026-12-23 is a Wednesday: this week is Monday the 21st to the 23rd, last week the 14th
// to the 20th; this month the 1st to the 23rd, last month November.
TEST(HistoryQueries, ThisWeekAndMonthAgainstTheOnesBefore) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    auto run = [&history](const char* stamp, std::int64_t messages) {
        history.Record(RunOn(stamp, {{"ByteNet", 5, "Amiga", messages}}));
    };
    run("2026-10-31 03:00", 1000);  // before last month
    run("2026-11-01 03:00", 1);
    run("2026-11-30 03:00", 2);
    run("2026-12-13 03:00", 4);   // Sunday before last week
    run("2026-12-14 03:00", 8);   // Monday of last week
    run("2026-12-20 23:59", 16);  // Sunday of last week
    run("2026-12-21 00:00", 32);  // Monday of this week
    run("2026-12-23 03:00", 64);
    run("2026-12-24 03:00", 128);  // after as of
    history::WeekAndMonth compared = history.CompareWeekAndMonth(D("2026-12-23"));
    EXPECT_EQ(DateText(compared.this_week.first), "2026-12-21");
    EXPECT_EQ(DateText(compared.this_week.last), "2026-12-23");
    EXPECT_EQ(DateText(compared.last_week.first), "2026-12-14");
    EXPECT_EQ(DateText(compared.last_week.last), "2026-12-20");
    EXPECT_EQ(DateText(compared.last_month.first), "2026-11-01");
    EXPECT_EQ(DateText(compared.last_month.last), "2026-11-30");
    ASSERT_EQ(compared.networks.size(), 3u);
    const history::NetworkChange& bytenet = compared.networks[1];
    EXPECT_EQ(bytenet.network, "ByteNet");
    EXPECT_EQ(bytenet.week.current, 96);
    EXPECT_EQ(bytenet.week.previous, 24);
    EXPECT_EQ(bytenet.week.Difference(), 72);
    EXPECT_DOUBLE_EQ(*bytenet.week.Percent(), 300.0);
    EXPECT_EQ(bytenet.month.current, 124);
    EXPECT_EQ(bytenet.month.previous, 3);
    EXPECT_EQ(compared.networks[0].week.current, 0);
    EXPECT_FALSE(compared.networks[0].week.Percent().has_value());
}

TEST(HistoryQueries, WeeksAndMonthsAtTheEdgesOfTheYear) {
    using history::PeriodKind;
    struct Case {
        const char* day;
        PeriodKind kind;
        const char *first, *last, *previous_first, *previous_last;
    };
    const Case cases[] = {
        {"2026-12-21", PeriodKind::Week, "2026-12-21", "2026-12-27", "2026-12-14", "2026-12-20"},
        {"2026-12-27", PeriodKind::Week, "2026-12-21", "2026-12-27", "2026-12-14", "2026-12-20"},
        {"2027-01-01", PeriodKind::Week, "2026-12-28", "2027-01-03", "2026-12-21", "2026-12-27"},
        {"2027-01-15", PeriodKind::Month, "2027-01-01", "2027-01-31", "2026-12-01", "2026-12-31"},
        {"2028-03-01", PeriodKind::Month, "2028-03-01", "2028-03-31", "2028-02-01", "2028-02-29"},
    };
    for (const Case& c : cases) {
        history::Days current = history::PeriodOf(c.kind, D(c.day));
        history::Days previous = history::PeriodBefore(c.kind, D(c.day));
        EXPECT_EQ(DateText(current.first), c.first) << c.day;
        EXPECT_EQ(DateText(current.last), c.last) << c.day;
        EXPECT_EQ(DateText(previous.first), c.previous_first) << c.day;
        EXPECT_EQ(DateText(previous.last), c.previous_last) << c.day;
    }
}

TEST(HistoryQueries, SilentFeedsHadMailAndThenThreeQuietRunsOverTwoDays) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    // ByteNet: mail on the 10th, then quiet on the 20th, 21st and 22nd: silent.
    // PineNet: mail on the 21st, then three quiet runs on the 22nd: not two days.
    // Local: never any mail in the window: not a feed that stopped.
    history.Record(RunOn("2026-12-10 03:00", {{"ByteNet", 5, "Amiga", 7}}));
    history.Record(RunOn("2026-12-20 03:00", {}));
    history.Record(RunOn("2026-12-21 03:00", {{"PineNet", 15, "Astronomy", 2}}));
    history.Record(RunOn("2026-12-22 01:00", {}));
    history.Record(RunOn("2026-12-22 02:00", {}));
    history.Record(RunOn("2026-12-22 03:00", {}));
    std::vector<history::SilentFeed> silent = history.SilentFeeds(D("2026-12-22"));
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_EQ(silent[0].network, "ByteNet");
    EXPECT_EQ(DateText(silent[0].last_mail), "2026-12-10");
    EXPECT_EQ(silent[0].quiet_runs, 5);
    EXPECT_EQ(DateText(silent[0].quiet.first), "2026-12-20");
    EXPECT_EQ(DateText(silent[0].quiet.last), "2026-12-22");
    // Two days later PineNet's quiet runs span two days too; ByteNet's mail is then 32 days
    // back, out of the window: a feed long gone is no longer reported.
    history.Record(RunOn("2026-12-24 03:00", {}));
    history.Record(RunOn("2027-01-11 03:00", {}));
    silent = history.SilentFeeds(D("2027-01-11"));
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_EQ(silent[0].network, "PineNet");
    EXPECT_EQ(silent[0].quiet_runs, 5);
}

TEST(HistoryQueries, TheMailNoBoxShowedIsSummedByCause) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    auto run = [](const char* stamp, std::int64_t n) {
        RunRecord r = RunOn(stamp, {});
        r.unknown_names = {{"Nowhere Echo    ", n}, {"Lost", 1}};  // blanks as in the log
        r.unshown_files = {{".DAT", {""}, 2 * n, {}},
                           {"LOCAL.DAT", {n > 1 ? "local" : "LOCAL"}, 1, {}}};
        // Each line of a shared name counts in the box of each of its networks.
        r.shared_names = {{"Chat", {"ByteNet", "PineNet"}, n}};
        return r;
    };
    history.Record(run("2026-11-01 03:00", 1000));  // out of the window
    history.Record(run("2026-12-01 03:00", 1));
    history.Record(run("2026-12-02 03:00", 3));
    history::UnlistedMail mail = history.Unlisted(D("2026-12-02"));
    ASSERT_EQ(mail.unknown_names.size(), 2u);
    EXPECT_EQ(mail.unknown_names[0].name, "Nowhere Echo");
    EXPECT_EQ(mail.unknown_names[0].messages, 4);
    EXPECT_EQ(mail.unknown_names[0].runs, 2);
    EXPECT_EQ(mail.unknown_names[1].name, "Lost");
    EXPECT_EQ(mail.unknown_names[1].messages, 2);
    ASSERT_EQ(mail.unshown_tallies.size(), 2u);
    EXPECT_EQ(mail.unshown_tallies[0].file, ".DAT");
    EXPECT_EQ(mail.unshown_tallies[0].messages, 8);
    EXPECT_EQ(mail.unshown_tallies[0].fields, std::vector<std::string>{""});
    EXPECT_EQ(mail.unshown_tallies[1].file, "LOCAL.DAT");
    EXPECT_EQ(mail.unshown_tallies[1].fields, (std::vector<std::string>{"LOCAL", "local"}));
    ASSERT_EQ(mail.shared_names.size(), 1u);
    EXPECT_EQ(mail.shared_names[0].name, "Chat");
    EXPECT_EQ(mail.shared_names[0].messages, 8);
    EXPECT_EQ(mail.shared_names[0].runs, 2);
    ASSERT_EQ(mail.shared_names[0].networks.size(), 2u);
    EXPECT_EQ(mail.shared_names[0].networks[0].network, "ByteNet");
    EXPECT_EQ(mail.shared_names[0].networks[0].messages, 4);
    EXPECT_EQ(mail.shared_names[0].networks[1].messages, 4);
}

TEST(HistoryQueries, TheBusiestConferencesOfTheLast30Days) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(RunOn("2026-11-01 03:00", {{"ByteNet", 9, "Old", 1000}}));
    history.Record(RunOn("2026-12-01 03:00", {{"ByteNet", 5, "Amiga", 5},
                                              {"ByteNet", 7, "BBS", 9},
                                              {"PineNet", 15, "Astronomy", 9},
                                              {"Local", 1, "Main", 1}}));
    history.Record(RunOn("2026-12-02 03:00", {{"ByteNet", 5, "Amiga", 5}}));
    history::BusiestConferences busiest = history.Busiest(D("2026-12-02"), 3);
    ASSERT_EQ(busiest.conferences.size(), 3u);
    EXPECT_EQ(busiest.conferences[0].name, "Amiga");
    EXPECT_EQ(busiest.conferences[0].messages, 10);
    EXPECT_EQ(busiest.conferences[1].number, 7);  // a tie: by number
    EXPECT_EQ(busiest.conferences[1].network, "ByteNet");
    EXPECT_EQ(busiest.conferences[2].number, 15);
    EXPECT_FALSE(busiest.partial);
    EXPECT_EQ(history.Busiest(D("2026-12-02")).conferences.size(), 4u);
}

TEST(HistoryQueries, DormantConferencesOnceTheHistoryCovers90Days) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(RunOn(
        "2026-09-01 03:00",
        {{"ByteNet", 5, "Amiga", 1}, {"ByteNet", 7, "BBS", 1}, {"PineNet", 15, "Astronomy", 1}}));
    history.Record(RunOn("2026-10-01 03:00", {{"PineNet", 15, "Stars", 2},  // renamed
                                              {"PineNet", 20, "Birds", 1}}));
    history.Record(RunOn("2026-11-15 03:00", {{"ByteNet", 7, "BBS", 1}}));
    history.Record(RunOn("2026-12-24 03:00", {{"Local", 1, "Main", 1}}));
    history.Record(RunOn("2027-01-15 03:00", {{"ByteNet", 7, "BBS", 3}}));

    // 89 days after the first run the history does not reach back far enough.
    history::DormantConferences early = history.Dormant(D("2026-11-29"));
    EXPECT_FALSE(early.covered);
    EXPECT_TRUE(early.conferences.empty());

    // As of the newest run: Amiga's last mail was 2026-09-01, Birds' 2026-10-01 (more than
    // 90 days before); Stars (number 15) had mail on 2026-10-01, so 15 is dormant under its
    // new name; BBS and Main had mail within the 90 days.
    history::DormantConferences dormant = history.Dormant(D("2027-01-15"));
    EXPECT_TRUE(dormant.covered);
    EXPECT_EQ(DateText(dormant.days.first), "2026-10-18");
    ASSERT_EQ(dormant.conferences.size(), 3u);
    EXPECT_EQ(dormant.conferences[0].number, 5);
    EXPECT_EQ(dormant.conferences[0].name, "Amiga");
    EXPECT_EQ(DateText(*dormant.conferences[0].last_mail), "2026-09-01");
    EXPECT_EQ(dormant.conferences[1].number, 15);
    EXPECT_EQ(dormant.conferences[1].name, "Stars");
    EXPECT_EQ(dormant.conferences[2].number, 20);

    // As of a past date: BBS's latest mail lies after it, and the window (2026-09-05 to
    // 2026-12-03) holds its mail of 2026-11-15: not dormant. Amiga is dormant as of then
    // too; 15 and 20 had mail on 2026-10-01, inside the window.
    dormant = history.Dormant(D("2026-12-03"));
    ASSERT_EQ(dormant.conferences.size(), 1u);
    EXPECT_EQ(dormant.conferences[0].number, 5);
}

TEST(HistoryQueries, ANumberWithLaterMailButNoneInThePastWindowIsDormantAsOfThen) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(RunOn("2026-01-01 03:00", {{"ByteNet", 7, "BBS", 1}}));
    history.Record(RunOn("2026-06-01 03:00", {}));
    history.Record(RunOn("2026-09-01 03:00", {{"ByteNet", 7, "BBS", 1}}));
    history::DormantConferences dormant = history.Dormant(D("2026-06-01"));
    ASSERT_EQ(dormant.conferences.size(), 1u);
    EXPECT_EQ(dormant.conferences[0].number, 7);
    EXPECT_FALSE(dormant.conferences[0].last_mail.has_value());
}

TEST(HistoryQueries, AWeekAndAMonthForTheBulletins) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    history.Record(
        RunOn("2026-12-13 03:00", {{"ByteNet", 5, "Amiga", 100}}));  // the week before last
    history.Record(
        RunOn("2026-12-15 03:00", {{"ByteNet", 5, "Amiga", 4}, {"PineNet", 15, "Astronomy", 1}}));
    history.Record(
        RunOn("2026-12-21 03:00", {{"ByteNet", 7, "BBS", 2}, {"ByteNet", 5, "Amiga", 3}}));
    history.Record(RunOn("2026-12-23 03:00", {{"ByteNet", 5, "Amiga", 1}}));
    history.Record(RunOn("2026-12-23 15:00", {{"PineNet", 20, "Birds", 6}}));
    history.Record(RunOn("2026-12-24 03:00", {{"ByteNet", 5, "Amiga", 1000}}));  // after as of

    history::PeriodReport week = history.Period(history::PeriodKind::Week, D("2026-12-23"));
    EXPECT_EQ(DateText(week.current.first), "2026-12-21");
    EXPECT_EQ(DateText(week.current.last), "2026-12-27");
    EXPECT_EQ(DateText(week.previous.first), "2026-12-14");
    EXPECT_EQ(week.messages.current, 12);
    EXPECT_EQ(week.messages.previous, 5);
    EXPECT_EQ(week.daily, (std::vector<std::int64_t>{5, 0, 7, 0, 0, 0, 0}));
    EXPECT_EQ(week.runs, (std::vector<int>{1, 0, 2, 0, 0, 0, 0}));
    ASSERT_EQ(week.networks.size(), 3u);
    const history::PeriodNetwork& bytenet = week.networks[1];
    EXPECT_EQ(bytenet.network, "ByteNet");
    EXPECT_EQ(bytenet.messages.current, 6);
    EXPECT_EQ(bytenet.messages.previous, 4);
    ASSERT_EQ(bytenet.conferences.size(), 2u);  // by name
    EXPECT_EQ(bytenet.conferences[0].name, "Amiga");
    EXPECT_EQ(bytenet.conferences[0].messages, 4);
    EXPECT_EQ(bytenet.conferences[1].name, "BBS");
    EXPECT_EQ(bytenet.conferences[1].messages, 2);
    const history::PeriodNetwork& pinenet = week.networks[2];
    ASSERT_EQ(pinenet.conferences.size(), 1u);
    EXPECT_EQ(pinenet.conferences[0].number, 20);
    EXPECT_EQ(pinenet.daily[2], 6);
    EXPECT_TRUE(week.networks[0].conferences.empty());
    EXPECT_FALSE(week.partial);

    history::PeriodReport month = history.Period(history::PeriodKind::Month, D("2026-12-23"));
    EXPECT_EQ(month.daily.size(), 31u);
    EXPECT_EQ(month.messages.current, 117);
    EXPECT_EQ(month.messages.previous, 0);
    EXPECT_EQ(month.networks[1].conferences[0].messages, 108);
}

}  // namespace
}  // namespace marfin
