// The weekly and monthly bulletins' layout: the reports' boxes and widths, the plain
// bulletin the colour one's text without its colour sequences, shade bars in quarters of
// a cell, a count wider than a tally record's taking room from the name, and a figure too
// wide for its column refused.
#include "report/period_bulletin.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/bbs_fixture.h"
#include "support/golden.h"

namespace marfin::report {
namespace {

using Kind = BulletinDay::Kind;
using test::ReportLines;
using test::WithoutColour;

PeriodBulletin Sample() {
    PeriodBulletin b;
    b.period_text = "Mon Dec 21,2026 to Sun Dec 27,2026";
    b.as_of_text = "Wed Dec 23,2026";
    b.networks = {
        {"ByteNet",
         {{5, "Amiga Users", 8}, {7, "BBS Software", 12}, {8, "C Programming", 3}},
         23,
         20,
         "+3",
         "+15%"},
        {"FidoNet", {}, 0, 14, "-14", "-100%"},
    };
    b.all = {"", {}, 23, 34, "-11", "-32%"};
    b.days = {{"Mon Dec 21", Kind::Ran, 20},
              {"Tue Dec 22", Kind::NoRun, 0},
              {"Wed Dec 23", Kind::Ran, 3},
              {"Thu Dec 24", Kind::Later, 0}};
    return b;
}

TEST(PeriodBulletin, IsTheReportsBoxStyleInBothPalettes) {
    std::string plain = RenderPeriodBulletin(Sample(), PlainPalette());
    std::string colour = RenderPeriodBulletin(Sample(), ColourSequenceTable());
    EXPECT_EQ(WithoutColour(colour), plain);
    EXPECT_NE(colour, plain);
    std::vector<std::string> lines = ReportLines(plain);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "@MOREON@@BREAKON@@CLS@");
    EXPECT_EQ(lines.back(), "@PAUSE@");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    // A network without conferences of the period has a totals line but no box.
    EXPECT_NE(plain.find("\xDA ByteNet \xC4"), std::string::npos);
    EXPECT_EQ(plain.find("\xDA FidoNet"), std::string::npos);
    EXPECT_NE(plain.find("\xB3 FidoNet              "), std::string::npos);
    // Down the left cells first, as the reports' boxes.
    EXPECT_NE(plain.find("\xB3    5 Amiga Users                  8 \xB3    8 C Programming"),
              std::string::npos);
    EXPECT_NE(plain.find("QWK Insertion Statistics of the Week"), std::string::npos);
    EXPECT_NE(plain.find("so far, as of Wed Dec 23,2026"), std::string::npos);
    EXPECT_NE(plain.find("This Week      Last Week       Change"), std::string::npos);
}

// The colour bulletin's totals lines: a rise in green, a drop in red, no change (and a
// period without mail on either side) in the names' plain colour, as the web page has them.
TEST(PeriodBulletin, TheChangeIsGreenForARiseRedForADropAndPlainForNone) {
    PeriodBulletin b = Sample();
    b.networks.push_back({"SameNet", {}, 7, 7, "0", "0%"});
    b.networks.push_back({"QuietNet", {}, 0, 0, "0", ""});
    b.networks.push_back({"NewNet", {}, 5, 0, "+5", "new"});
    std::string colour = RenderPeriodBulletin(b, ColourSequenceTable());
    // The figures after each name, blanks left out: this period's, the last, the change.
    struct Case {
        const char* network;
        const char* figures;
    } cases[] = {
        {"ByteNet", "{Cyan}23{White}20{Green}+3{Green}+15%{Blue}│"},
        {"FidoNet", "{Cyan}0{White}14{Red}-14{Red}-100%{Blue}│"},
        {"SameNet", "{Cyan}7{White}7{White}0{White}0%{Blue}│"},
        {"QuietNet", "{Cyan}0{White}0{White}0{White}{Blue}│"},
        {"NewNet", "{Cyan}5{White}0{Green}+5{Green}new{Blue}│"},
        {"All networks", "{Cyan}23{White}34{Red}-11{Red}-32%{Blue}│"},
    };
    for (const Case& c : cases) {
        std::string name = test::ReportBytes(std::string("{White}") + c.network + "·");
        std::size_t at = colour.find(name);
        ASSERT_NE(at, std::string::npos) << c.network;
        at += name.size();
        std::string figures = colour.substr(at, colour.find("\r\n", at) - at);
        std::erase(figures, ' ');
        EXPECT_EQ(figures, test::ReportBytes(c.figures)) << c.network;
    }
}

TEST(PeriodBulletin, EachKindOfDayHasItsLine) {
    std::vector<std::string> lines = ReportLines(RenderPeriodBulletin(Sample(), PlainPalette()));
    auto line_of = [&lines](const std::string& day) {
        for (const std::string& line : lines) {
            if (line.rfind("\xB3 " + day, 0) == 0) return line;
        }
        return std::string();
    };
    std::string most = "\xB3 Mon Dec 21  " + std::string(kBarCells, '\xDB') + "         20 \xB3";
    EXPECT_EQ(line_of("Mon Dec 21"), most);
    EXPECT_EQ(line_of("Tue Dec 22"), "\xB3 Tue Dec 22  no run" + std::string(62 - 6, ' ') + "\xB3");
    // 3 of 20: 30 quarters, 7 whole cells and a half one.
    EXPECT_EQ(line_of("Wed Dec 23"), "\xB3 Wed Dec 23  " + std::string(7, '\xDB') + "\xB1" +
                                         std::string(42, ' ') + "          3 \xB3");
    EXPECT_EQ(line_of("Thu Dec 24"), "\xB3 Thu Dec 24" + std::string(64, ' ') + "\xB3");
}

TEST(PeriodBulletin, ShadeBarsAreQuartersOfACell) {
    struct Case {
        std::int64_t messages, most;
        std::string bar;
    } cases[] = {
        {0, 10, ""},
        {5, 0, ""},
        {10, 10, std::string(50, '\xDB')},
        {1, 200, "\xB0"},      // a quarter
        {1, 1000000, "\xB0"},  // less than a quarter still shows
        {2, 200, "\xB1"},      // half a cell
        {3, 200, "\xB2"},      // three quarters
        {4, 200, "\xDB"},      // a whole cell
        {9, 200, "\xDB\xDB\xB0"},
        {100, 200, std::string(25, '\xDB')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShadeBar(c.messages, c.most), c.bar) << c.messages << " of " << c.most;
    }
}

TEST(PeriodBulletin, TheMonthsWordsAndTheTitleLines) {
    PeriodBulletin b = Sample();
    b.monthly = true;
    b.current_heading = "This Month";
    b.previous_heading = "Last Month";
    b.as_of_text.clear();
    b.conferences_left_out = true;
    std::string plain = RenderPeriodBulletin(b, PlainPalette());
    EXPECT_NE(plain.find("QWK Insertion Statistics of the Month"), std::string::npos);
    EXPECT_NE(plain.find("This Month     Last Month"), std::string::npos);
    EXPECT_EQ(plain.find("so far"), std::string::npos) << "a period that is over";
    EXPECT_NE(plain.find("the history keeps only month sums of these days"), std::string::npos);
}

// Like for like: the days so far head the figures; a span before that the history holds
// only in part shows the box drawing's line for its figure and its change, in the names'
// colour, and the day the history began under the totals; a day before it is no day
// without a run.
TEST(PeriodBulletin, TheSpansSetBesideAndTheDayTheHistoryBegan) {
    PeriodBulletin b = Sample();
    b.current_heading = "Mon-Wed";
    b.previous_heading = "Last Mon-Wed";
    b.history_begins_text = "Tue Dec 22,2026";
    for (BulletinNetwork* n : {&b.networks[0], &b.networks[1], &b.all}) {
        n->previous_untold = true;
        n->difference = std::string(kNoFigure);
        n->percent.clear();
    }
    b.days[0].kind = Kind::BeforeHistory;
    std::string plain = RenderPeriodBulletin(b, PlainPalette());
    std::string colour = RenderPeriodBulletin(b, ColourSequenceTable());
    EXPECT_EQ(WithoutColour(colour), plain);
    for (const char* line : {
             "\xB3 Network                   Mon-Wed   Last Mon-Wed       Change             \xB3",
             "\xB3 ByteNet                        23              \xC4            \xC4             "
             "\xB3",
             "\xB3 Last Mon-Wed: the history begins on Tue Dec 22,2026",
             "\xB3 Mon Dec 21  before the history ",
             "\xB3 Tue Dec 22  no run ",
         }) {
        EXPECT_NE(plain.find(line), std::string::npos) << line << "\n" << plain;
    }
    EXPECT_EQ(colour.find("\x1b[31m"), std::string::npos) << "no drop told";
}

TEST(PeriodBulletin, AWideCountTakesRoomFromTheNameAndTooWideAFigureIsRefused) {
    PeriodBulletin b = Sample();
    b.networks[0].conferences = {{9999, "Twenty-Five Characters Ok", 1234567}};
    std::string plain = RenderPeriodBulletin(b, PlainPalette());
    EXPECT_NE(plain.find("\xB3 9999 Twenty-Five Characters 1234567 \xB3"), std::string::npos);

    struct Case {
        const char* name;
        std::function<void(PeriodBulletin&)> change;
        const char* cause;
    } cases[] = {
        {"a conference number of five digits",
         [](PeriodBulletin& p) { p.networks[0].conferences[0].number = 10000; },
         "the conference number 10000 is wider than its 4-character column in the bulletin"},
        {"a network's messages", [](PeriodBulletin& p) { p.networks[0].current = 10000000000000; },
         "the messages of network 'ByteNet', 10000000000000 is wider than its 13-character "
         "column in the bulletin"},
        {"a change in percent", [](PeriodBulletin& p) { p.all.percent = "+1234567890%"; },
         "the change in percent of all networks +1234567890% is wider than its 10-character "
         "column in the bulletin"},
        {"a day's messages", [](PeriodBulletin& p) { p.days[0].messages = 100000000000; },
         "the messages of Mon Dec 21, 100000000000 is wider than its 11-character column in "
         "the bulletin"},
    };
    for (const Case& c : cases) {
        PeriodBulletin wide = Sample();
        c.change(wide);
        try {
            RenderPeriodBulletin(wide, PlainPalette());
            ADD_FAILURE() << c.name << " was laid out";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.cause) << c.name;
        }
    }
}

}  // namespace
}  // namespace marfin::report
