// The sections' markup: headings, prose and tables, every name from the history written as
// the text of its glyphs and escaped, so that no name can become markup.
#include "view/history_sections.h"

#include <string_view>

#include "common/number.h"
#include "report/date_stamp.h"
#include "view/history_text.h"
#include "view/html_text.h"
#include "view/mail_chart.h"
#include "view/section_markup.h"
#include "view/unlisted_section.h"

namespace marfin::view {

namespace {

using history::Days;

constexpr std::string_view kDash = "\xE2\x80\x94";  // U+2014: no figure to set beside
constexpr std::string_view kTo = "\xE2\x80\x93";    // U+2013: from one day to another

std::string DaysText(const Days& days) { return Counted(days.Count(), "day"); }

// With no silent feed nothing is written, not even the heading, so the page may lack the
// "silent-feeds" id. The day count comes from h.daily, which ReadPageHistory reads with the same
// window as the feeds.
void SilentFeeds(const PageHistory& h, TextOutput& out) {
    if (h.silent_feeds.empty()) return;
    out << "<section id=\"silent-feeds\" class=\"warn\">\n<h2>Silent feeds</h2>\n"
           "<p>These networks had mail in the "
        << DaysText(h.daily.days) << " up to " << ProseDate(h.as_of)
        << ", but none in their latest runs:</p>\n<ul>\n";
    for (const history::SilentFeed& feed : h.silent_feeds) {
        out << "<li>";
        Name(out, feed.network);
        out << ": no mail in its " << Counted(feed.quiet_runs, "run") << " from "
            << SpanText(feed.quiet) << "; its last mail came on " << ProseDate(feed.last_mail)
            << ".</li>\n";
    }
    out << "</ul>\n";
    Fix(out,
        "check that the network's mail packets still reach the board and are imported: the "
        "mailer's log, the hub's, the import's.");
    out << "</section>\n";
}

// The sign of the difference picks the class: f10 for a rise, f12 for a fall, none for no change.
// TextOf receives the dash for a change that cannot be told.
void ChangeCell(TextOutput& out, const history::Change& change) {
    ChangeText text = TextOf(change, kDash);
    // An incomplete previous span counts as no change here, so the cell stays uncoloured and
    // Difference() is not asked.
    std::int64_t difference = change.previous_partial ? 0 : change.Difference();
    out << "<td"
        << (difference > 0   ? " class=\"f10\""
            : difference < 0 ? " class=\"f12\""
                             : "")
        << ">" << text.difference;
    // Without this test an empty percent would leave a bare "()" in the cell.
    if (!text.percent.empty()) out << " (" << text.percent << ")";
    out << "</td>";
}

// Writes exactly three cells, to fit the current, previous and change columns that ComparisonTable
// opens after the network. Body rows and the foot both use it, so a new column has to be added
// here and in those headings together.
void ChangeCells(TextOutput& out, const history::Change& change) {
    Cell(out, DecimalText(change.current));
    Cell(out, change.previous_partial ? std::string(kDash) : DecimalText(change.previous));
    ChangeCell(out, change);
}

// "This week so far, Dec 21 to Dec 23, 2026, against the same days of last week, Dec 14
// to Dec 16, 2026".
std::string CaptionOf(const history::Comparison& compared, bool week) {
    std::string noun = week ? "week" : "month";
    // The so_far flag changes both halves of the sentence. When it is false the caption reads
    // "This month, ..., against last month, ...", without "the same days of".
    std::string caption = "This " + noun + (compared.so_far ? " so far, " : ", ") +
                          SpanText(compared.current) + ", against " +
                          (compared.so_far ? "the same days of last " : "last ") + noun + ", " +
                          SpanText(compared.previous);
    if (compared.history_begins) {
        caption += ": the history begins on " + ProseDate(*compared.history_begins) +
                   ", so no change is told";
    }
    return caption;
}

// One network per row: the figure now, before, and the change; all networks at the foot.
void ComparisonTable(const history::Comparison& compared, history::PeriodKind kind,
                     TextOutput& out) {
    SpanHeadings headings = HeadingsOf(compared, kind, kTo, false);
    // OpenTable leaves the table body open. This table has a foot, so the body, the table and its
    // div are closed by hand below and not through CloseTable.
    OpenTable(out, {{"Network", true}, {headings.current}, {headings.previous}, {"Change"}},
              CaptionOf(compared, kind == history::PeriodKind::Week));
    for (const history::NetworkChange& network : compared.networks) {
        // NameHeading opens the row as well, which is why only the closing tag is written here.
        NameHeading(out, network.network);
        ChangeCells(out, network.change);
        out << "</tr>\n";
    }
    out << "</tbody>\n<tfoot><tr><th scope=\"row\">All networks</th>";
    ChangeCells(out, compared.all);
    out << "</tr></tfoot>\n</table></div>\n";
}

// The introduction is a single sentence put together from optional parts, and its full stop is
// written only after the last of them. The chart and the table that follow draw on the same
// h.daily, so they cover the same days.
void MailOfTheDays(const PageHistory& h, TextOutput& out) {
    out << "<section id=\"history\">\n<h2>Mail of the last " << DaysText(h.daily.days)
        << "</h2>\n<p>" << SpanText(h.daily.days) << ", as of " << ProseDate(h.as_of)
        << ". The history holds " << Counted(h.coverage.runs, "run");
    // A history of one day is told as "on" that day, since "from" and "to" would name the same
    // date twice. If either date is missing, the sentence goes on without them.
    if (h.coverage.first && h.coverage.newest) {
        out << (*h.coverage.first == *h.coverage.newest
                    ? ", on " + ProseDate(*h.coverage.first)
                    : ", from " + ProseSpan(*h.coverage.first, *h.coverage.newest));
    }
    if (h.coverage.repeats > 0) {
        out << " (and " << Counted(h.coverage.repeats, "repeat")
            << " of an import log already recorded, not counted twice)";
    }
    out << ".</p>\n";
    WriteMailChart(h.daily, out);
    WriteMailTable(h.daily, out);
    out << "<h3>This week and this month</h3>\n";
    ComparisonTable(h.compared.week, history::PeriodKind::Week, out);
    ComparisonTable(h.compared.month, history::PeriodKind::Month, out);
    out << "</section>\n";
}

// "Dec 2026".
std::string MonthName(history::Date day) {
    // The calendar counts months from 1 and kMonthNames from 0, so December, 12, is read at index
    // 11.
    std::chrono::year_month_day ymd{day};
    return std::string(report::kMonthNames[static_cast<unsigned>(ymd.month()) - 1]) + " " +
           std::to_string(static_cast<int>(ymd.year()));
}

// Needs at least one month: the introduction reads the first entry before anything tests for an
// empty list. The months must be in date order, because the rows below treat those before the
// history as one block at the front.
void Months(const PageHistory& h, TextOutput& out) {
    const history::MonthlyMail& mail = h.months;
    out << "<section id=\"months\">\n<h2>The last " << Counted(mail.months.size(), "month")
        << "</h2>\n<p>Messages per month and network, " << MonthName(mail.months.front().days.first)
        << " to " << MonthName(h.as_of) << ", as of " << ProseDate(h.as_of);
    // Said only when the first run falls after the first day of the oldest month shown, so a
    // history that reaches back further gets no such note.
    if (mail.first_run && *mail.first_run > mail.months.front().days.first) {
        out << "; the history begins on " << ProseDate(*mail.first_run);
    }
    out << ".</p>\n<div class=\"wide\"><table>\n<caption>Messages per month and network</caption>\n"
           "<thead><tr><th scope=\"col\" class=\"t\">Month</th><th scope=\"col\">Runs</th>";
    for (const std::string& network : mail.networks) {
        out << "<th scope=\"col\">";
        AppendHistoryText(out, network);
        out << "</th>";
    }
    out << "<th scope=\"col\">All</th></tr></thead>\n<tbody>\n";
    // The same test as before_history in the JSON document; the two should change together.
    auto before = [&mail](const history::MonthMail& month) {
        return !mail.first_run || *mail.first_run > month.days.last;
    };
    // Both loops share this position. With months January to June and a first run on Mar 12, the
    // first loop stops at 2, January and February become one row, and the second loop starts at
    // March.
    std::size_t at = 0;
    // The months before the history's first run, if there are any: one row.
    while (at < mail.months.size() && before(mail.months[at])) ++at;
    if (at > 0) {
        // One month is named alone, several as first to last. The cell spans the networks plus the
        // Runs and All columns, so three networks give a colspan of 5.
        out << "<tr><th scope=\"row\">" << MonthName(mail.months.front().days.first)
            << (at > 1 ? " to " + MonthName(mail.months[at - 1].days.first) : "")
            << "</th><td colspan=\""
            << DecimalText(static_cast<std::int64_t>(mail.networks.size()) + 2)
            << "\" class=\"t\">before the history</td></tr>\n";
    }
    for (; at < mail.months.size(); ++at) {
        const history::MonthMail& month = mail.months[at];
        out << "<tr><th scope=\"row\">" << MonthName(month.days.first);
        // The date can be read without a test: with no first run, before() holds for every month
        // and this loop has no rows left. Only the month the history starts partway through gets
        // the note: for a run on Mar 12, March does and April does not.
        if (*mail.first_run > month.days.first) out << ", from " << ProseDay(*mail.first_run);
        if (month.days.last < history::PeriodOf(history::PeriodKind::Month, month.days.first).last)
            out << ", so far";
        out << "</th>";
        Cell(out, DecimalText(month.runs));
        // The figures carry no names and rely on month.messages having the order of mail.networks,
        // which gave the column headings.
        for (std::int64_t messages : month.messages) Cell(out, DecimalText(messages));
        Cell(out, DecimalText(month.all));
        out << "</tr>\n";
    }
    CloseTable(out);
    out << "</section>\n";
}

// One section holds two parts, the busiest conferences and the new ones. Each has its own sentence
// for an empty list, so one can be empty while the other shows a table.
void Busiest(const PageHistory& h, TextOutput& out) {
    const history::BusiestConferences& busiest = h.busiest;
    std::string days = DaysText(busiest.days);
    out << "<section id=\"top-conferences\">\n<h2>The busiest conferences</h2>\n";
    if (busiest.partial) {
        out << "<p>The " << days
            << " reach into a month of which the history keeps only the month's sums: that "
               "month's mail is left out.</p>\n";
    }
    if (busiest.conferences.empty()) {
        out << "<p>No conference had mail in the " << days << " " << SpanText(busiest.days)
            << ".</p>\n";
    } else {
        out << "<p>The " << DecimalText(static_cast<std::int64_t>(busiest.conferences.size()))
            << " conferences with the most mail in the " << days << " " << SpanText(busiest.days)
            << ":</p>\n";
        OpenTable(out, {{""}, {"No."}, {"Conference", true}, {"Network", true}, {"Messages"}});
        // Ranks are just positions in the list as history gives it, so two conferences with equal
        // mail still get different numbers.
        int rank = 0;
        for (const history::ConferenceTotal& c : busiest.conferences) {
            out << "<tr><td>" << DecimalText(++rank) << "</td>";
            Cell(out, DecimalText(c.number));
            out << "<th scope=\"row\">";
            AppendHistoryText(out, c.name);
            if (c.first_mail_in_window) out << " <span class=\"new\">new</span>";
            out << "</th><td class=\"t\">";
            AppendHistoryText(out, c.network);
            out << "</td>";
            Cell(out, DecimalText(c.messages));
            out << "</tr>\n";
        }
        CloseTable(out);
    }
    out << "<h3>New conferences</h3>\n";
    if (h.new_conferences.empty()) {
        out << "<p>No conference got its first mail in the " << days;
        // When the history begins inside the window, or on its first day, the statement is
        // narrowed to the days after that beginning.
        if (h.coverage.first && *h.coverage.first >= busiest.days.first)
            out << " after the history's first day, " << ProseDate(*h.coverage.first);
        out << ".</p>\n</section>\n";
        // This early return has to close the section itself, as the closing tag at the end is not
        // reached.
        return;
    }
    out << "<p>The conferences that got their first mail in the " << days
        << ", marked new above:</p>\n";
    OpenTable(out, {{"No."}, {"Conference", true}, {"Network", true}, {"First mail", true}});
    for (const history::NewConference& c : h.new_conferences) {
        out << "<tr>";
        ConferenceCells(out, c.conference);
        out << "<td class=\"t\">" << ProseDate(c.first_mail) << "</td></tr>\n";
    }
    CloseTable(out);
    out << "</section>\n";
}

void BusiestDays(const PageHistory& h, TextOutput& out) {
    std::string days = DaysText(h.daily.days);
    out << "<section id=\"busiest-days\">\n<h2>The busiest days</h2>\n";
    if (h.busiest_days.empty()) {
        out << "<p>No day had mail in the " << days << ".</p>\n</section>\n";
        return;
    }
    out << "<p>The " << Counted(static_cast<std::int64_t>(h.busiest_days.size()), "day")
        << " with the most mail in the " << days << ", all networks together:</p>\n";
    OpenTable(out, {{""}, {"Day", true}, {"Runs"}, {"Messages"}});
    int rank = 0;
    for (const history::BusyDay& day : h.busiest_days) {
        // Only the first four characters of DayText are kept, and the full date follows directly.
        // Those four must therefore include the gap before the date, so a change to how DayText
        // begins would show here.
        out << "<tr><td>" << DecimalText(++rank) << "</td><th scope=\"row\">"
            << DayText(day.day).substr(0, 4) << ProseDate(day.day) << "</th>";
        Cell(out, DecimalText(day.runs));
        Cell(out, DecimalText(day.messages));
        out << "</tr>\n";
    }
    CloseTable(out);
    out << "</section>\n";
}

// Has three outcomes: the history is too short to tell, no conference is dormant, or there is a
// table. All three continue the paragraph opened here, so each must close it, and the two early
// returns close the section too.
void Dormant(const PageHistory& h, TextOutput& out) {
    const history::DormantConferences& dormant = h.dormant;
    std::string days = DaysText(dormant.days);
    out << "<section id=\"dormant\">\n<h2>Dormant conferences</h2>\n<p>";
    // Tested before the empty list, because without enough history an empty list does not show
    // that every conference had mail.
    if (!dormant.covered) {
        out << "Conferences without mail for " << days
            << " show here once the history reaches back before " << ProseDate(dormant.days.first);
        if (h.coverage.first) out << ": it begins on " << ProseDate(*h.coverage.first);
        out << ".</p>\n</section>\n";
        return;
    }
    if (dormant.conferences.empty()) {
        out << "None: every conference with mail in the history had some in the " << days << " "
            << SpanText(dormant.days) << ".</p>\n</section>\n";
        return;
    }
    out << "Conferences with mail in the history, but none in the " << days << " "
        << SpanText(dormant.days) << ":</p>\n";
    OpenTable(out, {{"No."}, {"Conference", true}, {"Network", true}, {"Last mail", true}});
    for (const history::DormantConference& c : dormant.conferences) {
        out << "<tr>";
        // A DormantConference holds the three fields itself, so the argument is put together here
        // in the order number, name, network.
        ConferenceCells(out, {c.number, c.name, c.network});
        // Without a known date the cell still gives a bound: the last mail came before the
        // window's first day.
        out << "<td class=\"t\">"
            << (c.last_mail ? ProseDate(*c.last_mail) : "before " + ProseDate(dormant.days.first))
            << "</td>";
        out << "</tr>\n";
    }
    CloseTable(out);
    out << "</section>\n";
}

}  // namespace

// The values fill PageHistory by position, so their order must follow its members. One as_of date
// serves every section that depends on a date, which keeps their figures in step. The dormant list
// has a window of its own, while the week, month and monthly figures take none.
PageHistory ReadPageHistory(const history::History& history, history::Date as_of,
                            const PageWindows& windows) {
    int days = windows.days;
    return {history.Span(),
            as_of,
            history.SilentFeeds(as_of, days),
            history.MailPerDay(as_of, days),
            history.CompareWeekAndMonth(as_of),
            history.Months(as_of),
            history.Unlisted(as_of, days),
            history.Busiest(as_of, 10, days),
            history.NewConferences(as_of, days),
            history.BusiestDays(as_of, 10, days),
            history.Dormant(as_of, windows.dormant_days)};
}

// The order of the calls is the order on the page. The writers work only from the figures already
// read into PageHistory, the same ones WriteHistoryJson uses, and do not go back to the history.
void WriteHistorySections(const PageHistory& history, TextOutput& out) {
    SilentFeeds(history, out);
    MailOfTheDays(history, out);
    Months(history, out);
    WriteUnlistedMail(history.unlisted, out);
    Busiest(history, out);
    BusiestDays(history, out);
    Dormant(history, out);
}

}  // namespace marfin::view
