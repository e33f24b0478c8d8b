// The web page's history sections, from the generated sample history: their order, the
// silent feeds' warning only when a feed is silent, every name text in every section,
// the chart's bands and scale, the tables' figures, and a style of their own admitted by
// the page's policy.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "history/history.h"
#include "history/history_fixture.h"
#include "sample_history.h"
#include "support/files.h"
#include "view/history_sections.h"
#include "view/history_text.h"
#include "view/mail_chart.h"
#include "view/text_output.h"
#include "view/web_page.h"

namespace marfin::view {
namespace {

using history::Date;

const char kReport[] = "\x1b[34m\xDA\xC4\xBF\r\n";
const Date kLast = *history::ParseDate("2026-12-23");

// The page of a sample history as of a date.
std::string SamplePage(const bench::SampleShape& shape, Date as_of) {
    test::ScratchDirectory dir;
    bench::WriteSampleHistory("h.db", shape);
    history::History history = history::History::OpenToRead("h.db");
    PageHistory shown = ReadPageHistory(history, as_of);
    return RenderWebPage(kReport, "t", &shown);
}

// A section's markup, from its start tag to its end tag; empty when the page has none.
std::string Section(const std::string& page, const std::string& id) {
    std::size_t start = page.find("<section id=\"" + id + "\"");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("</section>", start) + 10 - start);
}

TEST(HistoryPage, TheSectionsFollowTheBulletinInTheirOrder) {
    std::string page = SamplePage({}, kLast);
    std::size_t at = page.find("</pre>\n");
    ASSERT_NE(at, std::string::npos);
    for (const char* id : {"silent-feeds", "history", "months", "unlisted-mail", "top-conferences",
                           "busiest-days", "dormant"}) {
        std::size_t next = page.find(std::string("<section id=\"") + id + "\"");
        EXPECT_GT(next, at) << id;
        at = next;
    }
    EXPECT_EQ(page.substr(page.rfind("</section>")), "</section>\n</main>\n</body>\n</html>\n");
}

TEST(HistoryPage, TheSilentFeedsWarningIsThereOnlyWhileAFeedIsSilent) {
    // HarborLinkEU has no mail in the sample's last 4 runs, from Dec 20 on.
    std::string silent = Section(SamplePage({}, kLast), "silent-feeds");
    EXPECT_NE(silent.find("<strong>HarborLinkEU</strong>: no mail in its 4 runs from Dec 20 to "
                          "Dec 23, 2026; its last mail came on Dec 19, 2026."),
              std::string::npos)
        << silent;
    EXPECT_EQ(Section(SamplePage({}, kLast - std::chrono::days{5}), "silent-feeds"), "");
}

TEST(HistoryPage, EveryNameIsTextInEverySection) {
    bench::SampleShape hostile{120, kLast, true};
    std::string page = SamplePage(hostile, kLast);
    struct Case {
        const char* section;
        std::vector<std::string> names;  // as the page's text writes them
    } cases[] = {
        {"silent-feeds", {"&lt;script&gt;EU&lt;/script&gt;"}},
        {"history", {"&lt;/pre&gt;&lt;b&gt;Net&lt;/b&gt;", "Harbor&amp;amp;Link"}},
        {"unlisted-mail",
         {"&lt;/section&gt;&lt;h1&gt;not heading", "&lt;!-- a.DAT", "&lt;!-- a",
          "&amp;lt;Chat&amp;gt; &#39;q&#39;"}},
        {"top-conferences",
         {"&lt;script&gt;alert(1)&lt;/script&gt;",
          // ESC, BEL and the control range as the PC's glyphs
          "x\xE2\x86\x90]0;owned\xE2\x80\xA2\xE2\x86\x90[6n",
          "\xE2\x98\xBA\xE2\x8C\x82 \xE2\x94\x82\xE2\x94\x80\xE2\x94\x8C \xC3\x9F glyphs"}},
        {"dormant", {"&lt;img src=x onerror=al()&gt;"}},
    };
    for (const Case& c : cases) {
        std::string section = Section(page, c.section);
        ASSERT_FALSE(section.empty()) << c.section;
        for (const std::string& name : c.names) {
            EXPECT_NE(section.find(name), std::string::npos) << c.section << ": " << name;
        }
    }
    for (const char* markup :
         {"<script", "<img", "<h1", "<b>", "<!--", "</pre><", "\x1b", "\x07"}) {
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
    }
}

// Names the history holds as UTF-8 show as that text; one a sysop wrote by hand with a
// control character or a byte that is no UTF-8 shows the control's glyph and the
// replacement character, never the byte itself.
TEST(HistoryPage, ANameTheHistoryHoldsIsItsTextAndNoByteOfControl) {
    test::ScratchDirectory dir;
    {
        history::History history = history::History::Open("h.db");
        history.Record(test::RunOfMail("2026-12-23 03:00",
                                       {{"Local", 1, "M\x84rchen", 5}, {"Local", 2, "Plain", 3}},
                                       {"Local"}));
    }
    test::Sql("h.db",
              "UPDATE conferences SET name = 'By ' || char(27) || 'hand' || "
              "CAST(X'FF' AS TEXT) WHERE number = 2");
    history::History history = history::History::OpenToRead("h.db");
    PageHistory shown = ReadPageHistory(history, kLast);
    std::string busiest = Section(RenderWebPage(kReport, "t", &shown), "top-conferences");
    EXPECT_NE(busiest.find("M\xC3\xA4rchen"), std::string::npos) << busiest;
    EXPECT_NE(busiest.find("By \xE2\x86\x90hand\xEF\xBF\xBD"), std::string::npos) << busiest;
    EXPECT_EQ(busiest.find('\x1b'), std::string::npos);
    EXPECT_EQ(busiest.find('\xFF'), std::string::npos);
}

TEST(HistoryPage, DormantConferencesOnceTheHistoryReachesBack90Days) {
    // Harbor Archive had mail in the sample's first 20 days only.
    struct Case {
        int days;
        int days_before_last;  // the as-of date
        const char* shows;
    } cases[] = {
        {60, 0,
         "<p>Conferences without mail for 90 days show here once the history reaches back "
         "before Sep 25, 2026: it begins on Oct 25, 2026.</p>"},
        {120, 0,
         "<tr><td>26</td><th scope=\"row\">Harbor Archive</th><td class=\"t\">HarborLink"
         "</td><td class=\"t\">Sep 14, 2026</td></tr>"},
        {120, 20,
         "<p>None: every conference with mail in the history had some in the 90 days "
         "Sep 5 to Dec 3, 2026.</p>"},
    };
    for (const Case& c : cases) {
        std::string dormant = Section(
            SamplePage({c.days, kLast}, kLast - std::chrono::days{c.days_before_last}), "dormant");
        EXPECT_NE(dormant.find(c.shows), std::string::npos) << c.days << " days: " << dormant;
    }
}

history::DailyMail DailyOf(const std::vector<std::vector<std::int64_t>>& networks) {
    history::DailyMail daily;
    daily.days = {kLast - std::chrono::days{29}, kLast};
    daily.runs.assign(30, 1);
    for (std::size_t i = 0; i < networks.size(); ++i) {
        std::vector<std::int64_t> messages = networks[i];
        messages.resize(30);
        daily.networks.push_back({"Net" + std::to_string(i), messages});
    }
    return daily;
}

// Colours go by the network table's order, never by the window's mail: a network keeps
// its colour however quiet it is.
TEST(MailChart, EachNetworkABandOfItsOwnUpToTheColoursThenTheRestTogether) {
    std::vector<ChartBand> few = ChartBands(DailyOf({{1}, {0}, {3}}));
    ASSERT_EQ(few.size(), 3u);
    for (std::size_t i = 0; i < few.size(); ++i) {
        EXPECT_EQ(few[i].network, "Net" + std::to_string(i));
        EXPECT_EQ(few[i].others, 0);
    }
    EXPECT_EQ(few[0].colour, 9);
    EXPECT_EQ(few[1].colour, 10);  // silent, in its colour all the same
    EXPECT_EQ(few[2].colour, 11);

    // 16 networks, network i with 15 - i messages on the first day: the first 13 keep
    // their colours in their order, Net13, Net14 and Net15 share the dark grey band,
    // stacked last.
    std::vector<std::vector<std::int64_t>> sixteen;
    for (std::int64_t i = 0; i < 16; ++i) sixteen.push_back({15 - i, 1});
    std::vector<ChartBand> bands = ChartBands(DailyOf(sixteen));
    ASSERT_EQ(bands.size(), 14u);
    EXPECT_EQ(bands[0].network, "Net0");
    EXPECT_EQ(bands[12].network, "Net12");
    EXPECT_EQ(bands[13].others, 3);
    EXPECT_EQ(bands[13].colour, 8);
    EXPECT_EQ(bands[13].messages[0], 2 + 1 + 0);
    EXPECT_EQ(bands[13].messages[1], 3);
    std::vector<int> colours;
    for (const ChartBand& band : bands) colours.push_back(band.colour);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::adjacent_find(colours.begin(), colours.end()), colours.end()) << "all differ";
    EXPECT_EQ(colours.front(), 1) << "no band is black";
    // The same networks with other figures have the same colours.
    std::vector<std::vector<std::int64_t>> other_figures;
    for (std::int64_t i = 0; i < 16; ++i) other_figures.push_back({i * i});
    std::vector<ChartBand> again = ChartBands(DailyOf(other_figures));
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(again[i].network, bands[i].network);
        EXPECT_EQ(again[i].colour, bands[i].colour);
    }
}

std::string Chart(const history::DailyMail& daily) {
    std::string svg;
    TextOutput out(AppendTo(svg));
    WriteMailChart(daily, out);
    out.Flush();
    return svg;
}

TEST(MailChart, TheScaleReachesTheBusiestDayInAtMostFiveSteps) {
    struct Case {
        std::int64_t most;
        std::vector<std::string> labels;
    } cases[] = {
        {0, {"0", "1"}},
        {1, {"0", "1"}},
        {5, {"0", "1", "2", "3", "4", "5"}},
        {7, {"0", "2", "4", "6", "8"}},
        {166, {"0", "50", "100", "150", "200"}},
        {1000, {"0", "200", "400", "600", "800", "1000"}},
        {1001, {"0", "500", "1000", "1500"}},
    };
    for (const Case& c : cases) {
        std::string svg = Chart(DailyOf({{c.most / 2, c.most}, {c.most - c.most / 2}}));
        std::string axis = svg.substr(svg.find("<g text-anchor=\"end\">"));
        axis = axis.substr(0, axis.find("</g>"));
        std::vector<std::string> labels;
        std::regex label(">([0-9]+)</text>");
        for (std::sregex_iterator i(axis.begin(), axis.end(), label), end; i != end; ++i)
            labels.push_back((*i)[1]);
        EXPECT_EQ(labels, c.labels) << c.most;
    }
}

TEST(MailChart, TheBarsStackEachDaysMessagesInThePalettesColours) {
    // Day 0: 10 and 30 of a scale to 40 (the plot's 208 units high); day 1: 40 and 0.
    std::string svg = Chart(DailyOf({{10, 40}, {30, 0}}));
    std::regex rect(
        "<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"[0-9.]+\" height=\"([0-9.]+)\" "
        "fill=\"(#[0-9a-f]+)\"><title>([^<]*)</title></rect>");
    std::vector<std::vector<std::string>> rects;
    for (std::sregex_iterator i(svg.begin(), svg.end(), rect), end; i != end; ++i)
        rects.push_back({(*i)[1], (*i)[2], (*i)[3], (*i)[4], (*i)[5]});
    ASSERT_EQ(rects.size(), 3u) << svg;
    EXPECT_EQ(rects[0], (std::vector<std::string>{"66.0", "192.0", "52.0", "#55f",
                                                  "Net0: 10 on Tue Nov 24"}));
    EXPECT_EQ(rects[1], (std::vector<std::string>{"66.0", "36.0", "156.0", "#5f5",
                                                  "Net1: 30 on Tue Nov 24"}));
    EXPECT_EQ(rects[2][2], "208.0");  // the whole plot: the busiest day
    EXPECT_NE(svg.find("<li><span class=\"sw b9\"></span>Net0</li>"), std::string::npos);
}

TEST(HistoryPage, TheDailyTableHoldsTheChartsFigures) {
    std::string history = Section(SamplePage({}, kLast), "history");
    // Dec 11 had no run, Dec 18 two.
    EXPECT_NE(
        history.find(
            "<tr><th scope=\"row\" class=\"d\">Fri Dec 11</th><td>0</td><td>\xE2\x80\x93</td>"),
        std::string::npos);
    EXPECT_NE(history.find("<tr><th scope=\"row\" class=\"d\">Fri Dec 18</th><td>2</td>"),
              std::string::npos);
    // The 30 days' total is the sum of the runs' totals boxes in the window.
    std::int64_t total = 0;
    int runs = 0;
    std::set<std::string> logs;
    for (const history::RunRecord& run : bench::SampleRuns({})) {
        std::string day = run.stamp.substr(0, 10);
        std::string log(run.log_hash.begin(), run.log_hash.end());
        if (day < "2026-11-24" || !logs.insert(log).second) continue;
        ++runs;
        for (const auto& n : run.networks) total += n.messages;
    }
    EXPECT_NE(history.find("<tfoot><tr><th scope=\"row\">30 days</th><td>" + std::to_string(runs) +
                           "</td>"),
              std::string::npos);
    EXPECT_NE(history.find("<td>" + std::to_string(total) + "</td></tr></tfoot>"),
              std::string::npos)
        << total;
}

// A change is told only where the history holds the span before whole; mail after none
// is new only where the history has none of it before.
TEST(HistoryText, AChangeIsItsDifferenceAndItsPercent) {
    struct Case {
        history::Change change;
        const char *difference, *percent;
    } cases[] = {
        {{21, 42}, "-21", "-50%"},
        {{5, 0, false, true}, "+5", "new"},
        {{5, 0}, "+5", ""},  // back after a quiet span
        {{0, 0}, "0", ""},
        {{3, 2}, "+1", "+50%"},
        {{1, 3}, "-2", "-67%"},
        {{0, 61}, "-61", "-100%"},
        {{96, 24}, "+72", "+300%"},
        {{200, 199}, "+1", "+1%"},
        {{199, 200}, "-1", "-1%"},
        {{61, 1, true}, "*", ""},  // the history began inside the span before
        {{0, 61, true}, "*", ""},
        {{5, 0, true, true}, "*", ""},
    };
    for (const Case& c : cases) {
        ChangeText text = TextOf(c.change, "*");
        std::string shown = std::to_string(c.change.current) + " " +
                            std::to_string(c.change.previous) +
                            (c.change.previous_partial ? " partial" : "");
        EXPECT_EQ(text.difference, c.difference) << shown;
        EXPECT_EQ(text.percent, c.percent) << shown;
    }
}

TEST(HistoryText, TheSpansOfAComparisonAreHeadedByTheirDays) {
    using history::PeriodKind;
    struct Case {
        const char* as_of;
        PeriodKind kind;
        bool capitals;
        const char *current, *previous;
    } cases[] = {
        {"2026-12-23", PeriodKind::Week, true, "Mon-Wed", "Last Mon-Wed"},
        {"2026-12-21", PeriodKind::Week, false, "Mon", "Last Mon"},
        {"2026-12-27", PeriodKind::Week, true, "This Week", "Last Week"},
        {"2026-12-27", PeriodKind::Week, false, "This week", "Last week"},
        {"2026-12-03", PeriodKind::Month, true, "Dec 1-3", "Nov 1-3"},
        {"2026-12-01", PeriodKind::Month, true, "Dec 1", "Nov 1"},
        {"2027-03-30", PeriodKind::Month, true, "Mar 1-30", "Feb 1-28"},
        {"2026-11-30", PeriodKind::Month, true, "This Month", "Last Month"},
    };
    for (const Case& c : cases) {
        history::LikeForLike spans = history::PeriodSoFar(c.kind, *history::ParseDate(c.as_of));
        history::Comparison compared{spans.current, spans.previous, spans.so_far, {}, {}, {}};
        SpanHeadings headings = HeadingsOf(compared, c.kind, "-", c.capitals);
        EXPECT_EQ(headings.current, c.current) << c.as_of;
        EXPECT_EQ(headings.previous, c.previous) << c.as_of;
    }
}

// The bulletins write days as the reports' date line does; the page's prose as prose.
TEST(HistoryText, DaysAsTheBulletinsAndThePagesProseWriteThem) {
    auto day = [](const char* iso) { return *history::ParseDate(iso); };
    EXPECT_EQ(DayText(kLast), "Wed Dec 23");
    EXPECT_EQ(DayAndYearText(day("2027-01-04")), "Mon Jan 04,2027");
    EXPECT_EQ(ProseDate(kLast), "Dec 23, 2026");
    EXPECT_EQ(ProseDate(day("2027-01-04")), "Jan 4, 2027");
    struct Case {
        const char *first, *last, *prose;
    } cases[] = {
        {"2026-11-24", "2026-12-23", "Nov 24 to Dec 23, 2026"},
        {"2026-12-28", "2027-01-03", "Dec 28, 2026 to Jan 3, 2027"},
        {"2026-12-23", "2026-12-23", "Dec 23 to Dec 23, 2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProseSpan(day(c.first), day(c.last)), c.prose) << c.first << " " << c.last;
    }
}

// The week and the month so far against the same days before them, headed by their days.
TEST(HistoryPage, ThisWeekAndMonthAgainstTheSameDaysBeforeWithTheChange) {
    std::string history = Section(SamplePage({}, kLast), "history");
    EXPECT_NE(history.find("<p>Nov 24 to Dec 23, 2026, as of Dec 23, 2026. The history holds "
                           "60 runs, from Oct 25 to Dec 23, 2026"),
              std::string::npos)
        << history;
    EXPECT_NE(Section(SamplePage({1, kLast}, kLast), "history")
                  .find("The history holds 1 run, on Dec 23, 2026."),
              std::string::npos);
    for (const char* shown : {
             "<caption>This week so far, Dec 21 to Dec 23, 2026, against the same days of last "
             "week, Dec 14 to Dec 16, 2026</caption>",
             "<th scope=\"col\">Mon\xE2\x80\x93Wed</th><th scope=\"col\">Last "
             "Mon\xE2\x80\x93Wed</th>",
             "<caption>This month so far, Dec 1 to Dec 23, 2026, against the same days of last "
             "month, Nov 1 to Nov 23, 2026</caption>",
             "<th scope=\"col\">Dec 1\xE2\x80\x93"
             "23</th><th scope=\"col\">Nov 1\xE2\x80\x93"
             "23</th>",
             // The silent feed: a drop, in red; a rise green; no change plain.
             "<tr><th scope=\"row\">HarborLinkEU</th><td>0</td><td>29</td>"
             "<td class=\"f12\">-29 (-100%)</td></tr>",
             "<tr><th scope=\"row\">PineNet</th><td>191</td><td>168</td>"
             "<td class=\"f10\">+23 (+14%)</td></tr>",
             "<tr><th scope=\"row\">HarborLink</th><td>40</td><td>40</td><td>0 (0%)</td></tr>",
         }) {
        EXPECT_NE(history.find(shown), std::string::npos) << shown;
    }
    // A week that is over, of which the history holds only the days before: none is set
    // beside the weeks, nor the month the history began in.
    std::string complete = Section(SamplePage({}, *history::ParseDate("2026-11-01")), "history");
    for (const char* shown : {
             "<caption>This week, Oct 26 to Nov 1, 2026, against last week, Oct 19 to Oct 25, "
             "2026: the history begins on Oct 25, 2026, so no change is told</caption>",
             "<th scope=\"col\">This week</th><th scope=\"col\">Last week</th>",
             "<tr><th scope=\"row\">Local</th><td>37</td><td>\xE2\x80\x94</td><td>\xE2\x80\x94</td>"
             "</tr>",
             "<caption>This month so far, Nov 1 to Nov 1, 2026, against the same days of last "
             "month, Oct 1 to Oct 1, 2026: the history begins on Oct 25, 2026, so no change is "
             "told</caption>",
             // The days before the history's first run are no days without a run.
             "<tr><th scope=\"row\">Sat Oct 03 to Sat Oct 24</th><td colspan=\"7\" "
             "class=\"t\">before the history</td></tr>\n<tr><th scope=\"row\" class=\"d\">Sun "
             "Oct 25</th><td>1</td>",
         }) {
        EXPECT_NE(complete.find(shown), std::string::npos) << shown << "\n" << complete;
    }
    EXPECT_EQ(complete.find("no run"), std::string::npos);
}

// The last 12 months per network: those before the history in one row, the month it began
// in and the month so far said so.
TEST(HistoryPage, TheLastTwelveMonthsPerNetwork) {
    std::string months = Section(SamplePage({}, kLast), "months");
    for (const char* shown : {
             "<tr><th scope=\"row\">Jan 2026 to Sep 2026</th><td colspan=\"7\" "
             "class=\"t\">before the history</td></tr>",
             "<tr><th scope=\"row\">Oct 2026, from Oct 25</th><td>7</td><td>36</td><td>245</td>"
             "<td>267</td><td>123</td><td>74</td><td>745</td></tr>",
             "<tr><th scope=\"row\">Nov 2026</th><td>30</td><td>177</td><td>1047</td>"
             "<td>1409</td><td>490</td><td>269</td><td>3392</td></tr>",
             "<tr><th scope=\"row\">Dec 2026, so far</th><td>23</td>",
         }) {
        EXPECT_NE(months.find(shown), std::string::npos) << shown << "\n" << months;
    }
}

TEST(HistoryPage, TheUnlistedMailByCauseWithItsConferencesDatesAndFix) {
    std::string unlisted = Section(SamplePage({}, kLast), "unlisted-mail");
    for (const char* shown : {
             "<h3>Names that are no conference's</h3>",
             // Seen every third day, last on Dec 21: not in the two runs since.
             "<tr class=\"fixed\"><th scope=\"row\">Nowhere Echo</th><td>27</td><td>11</td>"
             "<td class=\"t\">Nov 24 to Dec 21, 2026; fixed: not in the 2 runs since</td></tr>",
             "Fix: add the conference in the BBS's conference set-up",
             "<tr><th scope=\"row\">.DAT: the tally file for an empty network field</th>"
             "<td class=\"t\">29 <strong>New Users</strong> 138</td><td>138</td><td>30</td>"
             "<td class=\"t\">Nov 24 to Dec 23, 2026</td></tr>",
             "<tr class=\"fixed\"><th scope=\"row\">LOCAL.DAT: the tally file for the network "
             "field &#39;LOCAL&#39; (the network &#39;Local&#39; but for letter case)</th>"
             "<td class=\"t\">30 <strong>Trivia</strong> 7</td>",
             // The fix names the conferences of the tally files still seen.
             "Fix: in the BBS's conference set-up, give 29 <strong>New Users</strong> the "
             "network field of the box that should show them",
             "<td class=\"t\"><strong>ByteNet</strong> 61 (conference 11) and "
             "<strong>PineNet</strong> 61 (conference 17)</td>",
             "Fix: rename all but one of these conferences",
         }) {
        EXPECT_NE(unlisted.find(shown), std::string::npos) << shown << "\n" << unlisted;
    }
    // A history whose runs showed all their mail.
    test::ScratchDirectory dir;
    {
        history::History history = history::History::Open("h.db");
        history::RunRecord run = bench::SampleRuns({}).back();
        run.unknown_names.clear();
        run.unshown_files.clear();
        run.shared_names.clear();
        history.Record(run);
    }
    PageHistory shown = ReadPageHistory(history::History::OpenToRead("h.db"), kLast);
    std::string none = Section(RenderWebPage(kReport, "t", &shown), "unlisted-mail");
    EXPECT_NE(none.find("<p>None: every message of the 30 days Nov 24 to Dec 23, 2026 "
                        "showed in its box.</p>"),
              std::string::npos)
        << none;
}

// The busiest days of the window, and a conference's first mail in it marked.
TEST(HistoryPage, TheBusiestDaysAndTheNewConferences) {
    std::string days = Section(SamplePage({}, kLast), "busiest-days");
    EXPECT_NE(days.find("<tr><td>1</td><th scope=\"row\">Fri Dec 18, 2026</th><td>2</td>"
                        "<td>166</td></tr>"),
              std::string::npos)
        << days;
    // A conference whose first mail comes after the history's first day.
    test::ScratchDirectory dir;
    {
        history::History history = history::History::Open("h.db");
        history.Record(test::RunOfMail("2026-12-01 03:00", {{"Local", 1, "Main", 5}}, {"Local"}));
        history.Record(test::RunOfMail("2026-12-20 03:00",
                                       {{"Local", 1, "Main", 2}, {"Local", 9, "Brand New", 7}},
                                       {"Local"}));
    }
    PageHistory shown = ReadPageHistory(history::History::OpenToRead("h.db"), kLast);
    std::string top = Section(RenderWebPage(kReport, "t", &shown), "top-conferences");
    for (const char* part : {
             "<tr><td>1</td><td>1</td><th scope=\"row\">Main</th>",
             "<tr><td>2</td><td>9</td><th scope=\"row\">Brand New <span class=\"new\">new</span>"
             "</th>",
             "<tr><td>9</td><th scope=\"row\">Brand New</th><td class=\"t\">Local</td>"
             "<td class=\"t\">Dec 20, 2026</td></tr>",
         }) {
        EXPECT_NE(top.find(part), std::string::npos) << part << "\n" << top;
    }
}

TEST(HistoryPage, HasAStyleOfItsOwnAndThePolicyAdmitsBothByHash) {
    std::string with = SamplePage({}, kLast);
    std::string without = RenderWebPage(kReport, "t");
    auto count = [](const std::string& page, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = page.find(what); at != std::string::npos;
             at = page.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(with, "<style>"), 2u);
    EXPECT_EQ(count(with, "'sha256-"), 2u);
    EXPECT_EQ(count(without, "<style>"), 1u);
    EXPECT_EQ(count(without, "'sha256-"), 1u);
    // The bulletin's own style is the same on both pages.
    std::string style = without.substr(without.find("<style>"));
    style = style.substr(0, style.find("</style>"));
    EXPECT_NE(with.find(style), std::string::npos);
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "style=\""}) {
        EXPECT_EQ(with.find(outside), std::string::npos) << outside;
    }
}

}  // namespace
}  // namespace marfin::view
