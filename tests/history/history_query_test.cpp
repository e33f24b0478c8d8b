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
#include "support/bbs_fixture.h"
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

// Networks come in the order the history first met them, whatever their mail: one gone
// from the totals box, or silent, keeps its place.
TEST(HistoryQueries, NetworksKeepTheOrderTheHistoryFirstMetThem) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    RunRecord old = RunOn("2026-12-01 03:00", {{"FidoNet", 2, "Fido", 9}});
    old.networks.insert(old.networks.begin(), {"FidoNet", 3, 1, 9});
    history.Record(old);
    history.Record(RunOn("2026-12-02 03:00", {{"PineNet", 15, "Astronomy", 900}}));
    auto daily = history.MailPerDay(D("2026-12-02"));
    std::vector<std::string> order;
    for (const auto& network : daily.networks) order.push_back(network.network);
    EXPECT_EQ(order, (std::vector<std::string>{"FidoNet", "Local", "ByteNet", "PineNet"}));
    EXPECT_EQ(daily.networks[0].messages[28], 9);
    auto compared = history.CompareWeekAndMonth(D("2026-12-02"));
    ASSERT_EQ(compared.month.networks.size(), 4u);
    EXPECT_EQ(compared.month.networks[0].network, "FidoNet");
    EXPECT_EQ(compared.month.networks[3].change.current, 900);
}

// A period so far against the same days before it, a complete one against the whole one
// before; a span before that the history holds only in part is not set beside. ByteNet
// has mail every run; PineNet first on Dec 22, Local on Nov 2 and Dec 22 (back after a
// quiet spell, not new). 2026-12-23 is a Wednesday.
TEST(HistoryQueries, PeriodsAgainstTheOnesBeforeLikeForLike) {
    test::ScratchDirectory dir;
    History history = History::Open("h.db");
    auto run = [&history](const char* stamp, std::int64_t messages) {
        history.Record(RunOn(stamp, {{"ByteNet", 5, "Amiga", messages}}));
    };
    run("2026-10-31 03:00", 1000);  // the history's first run
    run("2026-11-01 03:00", 1);
    history.Record(RunOn("2026-11-02 03:00", {{"Local", 1, "Main", 3}}));
    run("2026-11-24 03:00", 2);  // after Nov 23: not among the same days as Dec 1 to 23
    run("2026-11-30 03:00", 4);
    run("2026-12-13 03:00", 8);   // the Sunday before last week
    run("2026-12-14 03:00", 16);  // Monday of last week
    run("2026-12-17 03:00", 32);  // Thursday: after the same days as Mon to Wed
    run("2026-12-20 23:59", 64);  // Sunday of last week
    run("2026-12-21 00:00", 128);
    history.Record(
        RunOn("2026-12-22 03:00", {{"Local", 1, "Main", 5}, {"PineNet", 15, "Stars", 7}}));
    run("2026-12-23 03:00", 256);
    run("2026-12-24 03:00", 512);  // after as of

    using history::PeriodKind;
    struct Case {
        const char* as_of;
        PeriodKind kind;
        const char *first, *last, *previous_first, *previous_last;
        bool so_far;
        std::int64_t current, previous;  // ByteNet's
        const char* history_begins;      // "" when the span before is whole in the history
    } cases[] = {
        {"2026-12-23", PeriodKind::Week, "2026-12-21", "2026-12-23", "2026-12-14", "2026-12-16",
         true, 384, 16, ""},
        {"2026-12-23", PeriodKind::Month, "2026-12-01", "2026-12-23", "2026-11-01", "2026-11-23",
         true, 504, 1, ""},
        {"2026-12-20", PeriodKind::Week, "2026-12-14", "2026-12-20", "2026-12-07", "2026-12-13",
         false, 112, 8, ""},
        {"2026-11-30", PeriodKind::Month, "2026-11-01", "2026-11-30", "2026-10-01", "2026-10-31",
         false, 7, 1000, "2026-10-31"},
        {"2026-11-01", PeriodKind::Week, "2026-10-26", "2026-11-01", "2026-10-19", "2026-10-25",
         false, 1001, 0, "2026-10-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.as_of) + (c.kind == PeriodKind::Week ? " week" : " month"));
        history::Comparison compared = history.Compare(history::PeriodSoFar(c.kind, D(c.as_of)));
        EXPECT_EQ(DateText(compared.current.first), c.first);
        EXPECT_EQ(DateText(compared.current.last), c.last);
        EXPECT_EQ(DateText(compared.previous.first), c.previous_first);
        EXPECT_EQ(DateText(compared.previous.last), c.previous_last);
        EXPECT_EQ(compared.so_far, c.so_far);
        EXPECT_EQ(compared.history_begins ? DateText(*compared.history_begins) : "",
                  c.history_begins);
        ASSERT_GE(compared.networks.size(), 2u);
        const history::Change& bytenet = compared.networks[1].change;
        EXPECT_EQ(compared.networks[1].network, "ByteNet");
        EXPECT_EQ(bytenet.current, c.current);
        EXPECT_EQ(bytenet.previous, c.previous);
        bool partial = *c.history_begins != '\0';
        EXPECT_EQ(bytenet.previous_partial, partial);
        EXPECT_EQ(compared.all.previous_partial, partial);
        EXPECT_EQ(bytenet.Percent().has_value(), !partial && c.previous != 0);
    }
    history::Comparison week = history.CompareWeekAndMonth(D("2026-12-23")).week;
    ASSERT_EQ(week.networks.size(), 3u);
    EXPECT_EQ(week.networks[0].network, "Local");
    EXPECT_EQ(week.networks[0].change.current, 5);
    EXPECT_FALSE(week.networks[0].change.first_mail);  // back: it had mail on Nov 2
    EXPECT_EQ(week.networks[2].network, "PineNet");
    EXPECT_TRUE(week.networks[2].change.first_mail);
    EXPECT_EQ(week.all.current, 384 + 12);
    EXPECT_EQ(week.all.previous, 16);
    EXPECT_DOUBLE_EQ(*week.networks[1].change.Percent(), 2300.0);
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
        RunRecord r = RunOn(stamp, {{"ByteNet", 11, "Chat", n},
                                    {"PineNet", 17, "Chat", n},
                                    {"Local", 3, "River General", 1},
                                    {"PineNet", 25, "Sailing Stories With A Lo", 1}});
        r.unknown_names = {{"Nowhere Echo    ", n},  // blanks as in the log
                           {"river general", 1},
                           {"Sailing Stories With A Long Way Home", 2}};
        r.unshown_files = {
            {".DAT", {""}, 2 * n, test::TallyRecordBytes(29, "New Users", static_cast<int>(2 * n))},
            {"LOCAL.DAT", {n > 1 ? "local" : "LOCAL"}, 1, test::TallyRecordBytes(30, "Trivia", 1)}};
        // Each line of a shared name counts in the box of each of its networks.
        r.shared_names = {{"Chat", {"ByteNet", "PineNet"}, n}};
        return r;
    };
    history.Record(run("2026-11-01 03:00", 1000));  // out of the window
    history.Record(run("2026-12-01 03:00", 1));
    RunRecord last = run("2026-12-02 03:00", 3);
    last.unknown_names.push_back({"Lost", 7});
    history.Record(last);
    RunRecord mended = RunOn("2026-12-03 03:00", {});  // the fixes made: nothing unlisted
    mended.unknown_names = {{"Nowhere Echo", 5}};
    history.Record(mended);

    history::UnlistedMail mail = history.Unlisted(D("2026-12-03"));
    struct Name {
        const char* name;
        std::int64_t messages;
        int runs, runs_since;
        const char *first, *last;
    };
    std::vector<Name> names = {
        {"Nowhere Echo", 9, 3, 0, "2026-12-01 03:00", "2026-12-03 03:00"},
        {"Lost", 7, 1, 1, "2026-12-02 03:00", "2026-12-02 03:00"},
        {"Sailing Stories With A Long Way Home", 4, 2, 1, "2026-12-01 03:00", "2026-12-02 03:00"},
        {"river general", 2, 2, 1, "2026-12-01 03:00", "2026-12-02 03:00"},
    };
    ASSERT_EQ(mail.unknown_names.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const history::UnknownNameMail& got = mail.unknown_names[i];
        EXPECT_EQ(got.name, names[i].name) << i;
        EXPECT_EQ(got.messages, names[i].messages) << got.name;
        EXPECT_EQ(got.seen.runs, names[i].runs) << got.name;
        EXPECT_EQ(got.seen.runs_since, names[i].runs_since) << got.name;
        EXPECT_EQ(got.seen.first_run, names[i].first) << got.name;
        EXPECT_EQ(got.seen.last_run, names[i].last) << got.name;
    }
    // The names like a conference's: but for letter case, and past the 25 characters of a
    // tally record.
    EXPECT_TRUE(mail.unknown_names[0].near.empty());
    ASSERT_EQ(mail.unknown_names[2].near.size(), 1u);
    EXPECT_EQ(mail.unknown_names[2].near[0].kind, history::NearName::Kind::CutAt25);
    EXPECT_EQ(mail.unknown_names[2].near[0].conference.number, 25);
    EXPECT_EQ(mail.unknown_names[2].near[0].conference.network, "PineNet");
    ASSERT_EQ(mail.unknown_names[3].near.size(), 1u);
    EXPECT_EQ(mail.unknown_names[3].near[0].kind, history::NearName::Kind::LetterCase);
    EXPECT_EQ(mail.unknown_names[3].near[0].conference.name, "River General");

    ASSERT_EQ(mail.unshown_tallies.size(), 2u);
    const history::UnshownTallyMail& empty = mail.unshown_tallies[0];
    EXPECT_EQ(empty.file, ".DAT");
    EXPECT_EQ(empty.messages, 8);
    EXPECT_EQ(empty.fields, std::vector<std::string>{""});
    EXPECT_EQ(empty.seen.runs_since, 1);  // not in the run of Dec 3
    ASSERT_EQ(empty.conferences.size(), 1u);
    EXPECT_EQ(empty.conferences[0].conference.number, 29);
    EXPECT_EQ(empty.conferences[0].conference.name, "New Users");
    EXPECT_EQ(empty.conferences[0].messages, 8);
    const history::UnshownTallyMail& local = mail.unshown_tallies[1];
    EXPECT_EQ(local.file, "LOCAL.DAT");
    EXPECT_EQ(local.fields, (std::vector<std::string>{"LOCAL", "local"}));
    ASSERT_EQ(local.conferences.size(), 2u);  // Trivia under each field
    EXPECT_EQ(local.conferences[0].conference.number, 30);
    using Spelling = std::pair<std::string, std::string>;
    EXPECT_EQ(local.spelled_unlike,
              (std::vector<Spelling>{{"LOCAL", "Local"}, {"local", "Local"}}));

    ASSERT_EQ(mail.shared_names.size(), 1u);
    const history::SharedNameMail& chat = mail.shared_names[0];
    EXPECT_EQ(chat.name, "Chat");
    EXPECT_EQ(chat.messages, 8);
    EXPECT_EQ(chat.seen.runs, 2);
    ASSERT_EQ(chat.networks.size(), 2u);
    EXPECT_EQ(chat.networks[0].network, "ByteNet");
    EXPECT_EQ(chat.networks[0].messages, 4);
    EXPECT_EQ(chat.networks[1].messages, 4);
    ASSERT_EQ(chat.conferences.size(), 2u);
    EXPECT_EQ(chat.conferences[0].number, 11);
    EXPECT_EQ(chat.conferences[1].number, 17);
    EXPECT_EQ(chat.conferences[1].network, "PineNet");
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

    using history::PeriodKind, history::PeriodShown;
    history::PeriodReport week =
        history.Period(PeriodKind::Week, D("2026-12-23"), PeriodShown::SoFar);
    EXPECT_EQ(DateText(week.period.first), "2026-12-21");
    EXPECT_EQ(DateText(week.period.last), "2026-12-27");
    EXPECT_EQ(DateText(week.compared.current.last), "2026-12-23");
    EXPECT_EQ(DateText(week.compared.previous.first), "2026-12-14");
    EXPECT_EQ(DateText(week.compared.previous.last), "2026-12-16");
    EXPECT_EQ(week.compared.all.current, 12);
    EXPECT_EQ(week.compared.all.previous, 5);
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

    history::PeriodReport month =
        history.Period(PeriodKind::Month, D("2026-12-23"), PeriodShown::SoFar);
    EXPECT_EQ(month.daily.size(), 31u);
    EXPECT_EQ(month.compared.all.current, 117);
    EXPECT_EQ(month.networks[1].conferences[0].messages, 108);
    // November is before the history's first run: no figure to set beside.
    EXPECT_TRUE(month.compared.all.previous_partial);
    EXPECT_EQ(DateText(*month.compared.history_begins), "2026-12-13");

    // By default the last complete week: Dec 14 to 20, against Dec 7 to 13, of whose days
    // the history holds only the 13th.
    history::PeriodReport complete = history.Period(PeriodKind::Week, D("2026-12-23"));
    EXPECT_EQ(DateText(complete.period.first), "2026-12-14");
    EXPECT_EQ(DateText(complete.compared.current.last), "2026-12-20");
    EXPECT_EQ(complete.compared.all.current, 5);
    EXPECT_EQ(complete.compared.all.previous, 100);
    EXPECT_TRUE(complete.compared.all.previous_partial);
    EXPECT_EQ(complete.daily, (std::vector<std::int64_t>{0, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DateText(*complete.first_run), "2026-12-13");
    // A Sunday's week is complete on it.
    EXPECT_EQ(DateText(history.Period(PeriodKind::Week, D("2026-12-20")).period.first),
              "2026-12-14");
}

}  // namespace
}  // namespace marfin
