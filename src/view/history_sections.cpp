// The sections' markup: headings, prose and tables, every name from the history written as
// the text of its glyphs and escaped, so that no name can become markup.
#include "view/history_sections.h"

#include <functional>
#include <initializer_list>
#include <string_view>

#include "common/number.h"
#include "view/history_text.h"
#include "view/html_text.h"
#include "view/mail_chart.h"

namespace marfin::view {

namespace {

using history::Days;

// "Nov 24 to Dec 23, 2026".
std::string SpanText(const Days& days) { return ProseSpan(days.first, days.last); }

void Name(TextOutput& out, std::string_view name) {
    out << "<strong>";
    AppendHistoryText(out, name);
    out << "</strong>";
}

// A column of a table: its heading, and whether it holds text (left-aligned) or figures.
struct Column {
    std::string_view heading;
    bool text = false;
};

// A table in a frame of its own that scrolls where the screen is too narrow, its head row
// from the columns (the first over the row headings).
void OpenTable(TextOutput& out, std::initializer_list<Column> columns,
               std::string_view caption = {}) {
    out << "<div class=\"wide\"><table>\n";
    if (!caption.empty()) out << "<caption>" << caption << "</caption>\n";
    out << "<thead><tr>";
    for (const Column& column : columns) {
        out << "<th scope=\"col\"" << (column.text ? " class=\"t\"" : "") << ">" << column.heading
            << "</th>";
    }
    out << "</tr></thead>\n<tbody>\n";
}

void CloseTable(TextOutput& out) { out << "</tbody>\n</table></div>\n"; }

void Cell(TextOutput& out, std::string_view text) { out << "<td>" << text << "</td>"; }

// A number and its noun: "1 run", "4 runs".
std::string Counted(std::int64_t count, std::string_view noun) {
    return DecimalText(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// The row heading of a name from the history.
void NameHeading(TextOutput& out, std::string_view name) {
    out << "<tr><th scope=\"row\">";
    AppendHistoryText(out, name);
    out << "</th>";
}

void Fix(TextOutput& out, std::string_view fix) {
    out << "<p class=\"fix\">Fix: " << fix << "</p>\n";
}

void SilentFeeds(const PageHistory& h, TextOutput& out) {
    if (h.silent_feeds.empty()) return;
    out << "<section id=\"silent-feeds\" class=\"warn\">\n<h2>Silent feeds</h2>\n"
           "<p>These networks had mail in the 30 days up to "
        << ProseDate(h.as_of) << ", but none in their latest runs:</p>\n<ul>\n";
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

void ChangeCell(TextOutput& out, const history::Change& change) {
    ChangeText text = TextOf(change);
    std::int64_t difference = change.Difference();
    out << "<td"
        << (difference > 0   ? " class=\"f10\""
            : difference < 0 ? " class=\"f12\""
                             : "")
        << ">" << text.difference;
    if (!text.percent.empty()) out << " (" << text.percent << ")";
    out << "</td>";
}

// One network per row: the figure now, before, and the change; all networks at the foot.
void ComparisonTable(const history::WeekAndMonth& compared, bool week, TextOutput& out) {
    std::string_view now = week ? "This week" : "This month";
    std::string_view before = week ? "Last week" : "Last month";
    std::string caption = std::string(now) + ", " +
                          SpanText(week ? compared.this_week : compared.this_month) + ", against " +
                          (week ? "last week, " : "last month, ") +
                          SpanText(week ? compared.last_week : compared.last_month);
    OpenTable(out, {{"Network", true}, {now}, {before}, {"Change"}}, caption);
    history::Change all;
    for (const history::NetworkChange& network : compared.networks) {
        const history::Change& change = week ? network.week : network.month;
        all.current += change.current;
        all.previous += change.previous;
        NameHeading(out, network.network);
        Cell(out, DecimalText(change.current));
        Cell(out, DecimalText(change.previous));
        ChangeCell(out, change);
        out << "</tr>\n";
    }
    out << "</tbody>\n<tfoot><tr><th scope=\"row\">All networks</th>";
    Cell(out, DecimalText(all.current));
    Cell(out, DecimalText(all.previous));
    ChangeCell(out, all);
    out << "</tr></tfoot>\n</table></div>\n";
}

void MailOfTheMonth(const PageHistory& h, TextOutput& out) {
    out << "<section id=\"history\">\n<h2>Mail of the last 30 days</h2>\n<p>"
        << SpanText(h.daily.days) << ", as of " << ProseDate(h.as_of) << ". The history holds "
        << Counted(h.coverage.runs, "run");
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
    ComparisonTable(h.compared, true, out);
    ComparisonTable(h.compared, false, out);
    out << "</section>\n";
}

// One cause of the mail that no box showed: its heading, a row per name (the name and
// what the cause adds, then its messages and the runs that had them), and its fix.
template <typename Row>
void Cause(TextOutput& out, const std::vector<Row>& rows, std::string_view heading,
           std::initializer_list<Column> columns,
           const std::function<void(const Row&)>& first_cells, std::string_view fix) {
    if (rows.empty()) return;
    out << "<h3>" << heading << "</h3>\n";
    OpenTable(out, columns);
    for (const Row& row : rows) {
        first_cells(row);
        Cell(out, DecimalText(row.messages));
        Cell(out, DecimalText(row.runs));
        out << "</tr>\n";
    }
    CloseTable(out);
    Fix(out, fix);
}

// Names in a cell, separated by commas; what each adds is written after it.
template <typename Item>
void NameList(TextOutput& out, const std::vector<Item>& items,
              const std::function<void(const Item&)>& item) {
    out << "<td class=\"t\">";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out << ", ";
        item(items[i]);
    }
    out << "</td>";
}

void Causes(const history::UnlistedMail& mail, TextOutput& out) {
    using history::SharedNameMail, history::UnknownNameMail, history::UnshownTallyMail;
    Cause<UnknownNameMail>(
        out, mail.unknown_names, "Names that are no conference's",
        {{"Name in the import log", true}, {"Messages"}, {"Runs"}},
        [&out](const UnknownNameMail& name) { NameHeading(out, name.name); },
        "add the conference in the BBS's conference set-up, or correct the name its mail is "
        "imported under.");
    Cause<UnshownTallyMail>(
        out, mail.unshown_tallies, "Tally files that no box shows",
        {{"Tally file", true}, {"Network fields", true}, {"Messages"}, {"Runs"}},
        [&out](const UnshownTallyMail& tally) {
            NameHeading(out, tally.file);
            NameList<std::string>(out, tally.fields, [&out](const std::string& field) {
                if (field.empty()) {
                    out << "(empty)";
                } else {
                    Name(out, field);
                }
            });
        },
        "in the BBS's conference set-up, fill in the network field of these conferences with "
        "the network whose box should show them: Local for a local conference.");
    Cause<SharedNameMail>(
        out, mail.shared_names, "Names that count in several boxes",
        {{"Conference name", true}, {"Messages in each network", true}, {"Messages"}, {"Runs"}},
        [&out](const SharedNameMail& name) {
            NameHeading(out, name.name);
            NameList<history::NetworkMessages>(out, name.networks,
                                               [&out](const history::NetworkMessages& network) {
                                                   Name(out, network.network);
                                                   out << " " << DecimalText(network.messages);
                                               });
        },
        "rename all but one of these conferences in the BBS's conference set-up: each message "
        "imported under such a name counts in the box of every network that has it.");
}

void Unlisted(const PageHistory& h, TextOutput& out) {
    const history::UnlistedMail& mail = h.unlisted;
    out << "<section id=\"unlisted-mail\">\n<h2>Mail that no box showed</h2>\n";
    if (mail.unknown_names.empty() && mail.unshown_tallies.empty() && mail.shared_names.empty()) {
        out << "<p>None: every message of the 30 days " << SpanText(mail.days)
            << " showed in its box.</p>\n</section>\n";
        return;
    }
    out << "<p>In the 30 days " << SpanText(mail.days) << ", by cause:</p>\n";
    Causes(mail, out);
    out << "</section>\n";
}

// A conference's cells: its number, its name (the row's heading) and its network.
void ConferenceCells(TextOutput& out, std::int64_t number, std::string_view name,
                     std::string_view network) {
    Cell(out, DecimalText(number));
    out << "<th scope=\"row\">";
    AppendHistoryText(out, name);
    out << "</th><td class=\"t\">";
    AppendHistoryText(out, network);
    out << "</td>";
}

void Busiest(const PageHistory& h, TextOutput& out) {
    const history::BusiestConferences& busiest = h.busiest;
    out << "<section id=\"top-conferences\">\n<h2>The busiest conferences</h2>\n";
    if (busiest.partial) {
        out << "<p>The 30 days reach into a month of which the history keeps only the month's "
               "sums: that month's mail is left out.</p>\n";
    }
    if (busiest.conferences.empty()) {
        out << "<p>No conference had mail in the 30 days " << SpanText(busiest.days)
            << ".</p>\n</section>\n";
        return;
    }
    out << "<p>The " << DecimalText(static_cast<std::int64_t>(busiest.conferences.size()))
        << " conferences with the most mail in the 30 days " << SpanText(busiest.days) << ":</p>\n";
    OpenTable(out, {{""}, {"No."}, {"Conference", true}, {"Network", true}, {"Messages"}});
    int rank = 0;
    for (const history::ConferenceTotal& c : busiest.conferences) {
        out << "<tr><td>" << DecimalText(++rank) << "</td>";
        ConferenceCells(out, c.number, c.name, c.network);
        Cell(out, DecimalText(c.messages));
        out << "</tr>\n";
    }
    CloseTable(out);
    out << "</section>\n";
}

void Dormant(const PageHistory& h, TextOutput& out) {
    const history::DormantConferences& dormant = h.dormant;
    out << "<section id=\"dormant\">\n<h2>Dormant conferences</h2>\n<p>";
    if (!dormant.covered) {
        out << "Conferences without mail for 90 days show here once the history reaches back "
               "before "
            << ProseDate(dormant.days.first);
        if (h.coverage.first) out << ": it begins on " << ProseDate(*h.coverage.first);
        out << ".</p>\n</section>\n";
        return;
    }
    if (dormant.conferences.empty()) {
        out << "None: every conference with mail in the history had some in the 90 days "
            << SpanText(dormant.days) << ".</p>\n</section>\n";
        return;
    }
    out << "Conferences with mail in the history, but none in the 90 days "
        << SpanText(dormant.days) << ":</p>\n";
    OpenTable(out, {{"No."}, {"Conference", true}, {"Network", true}, {"Last mail", true}});
    for (const history::DormantConference& c : dormant.conferences) {
        out << "<tr>";
        ConferenceCells(out, c.number, c.name, c.network);
        out << "<td class=\"t\">"
            << (c.last_mail ? ProseDate(*c.last_mail) : "before " + ProseDate(dormant.days.first))
            << "</td>";
        out << "</tr>\n";
    }
    CloseTable(out);
    out << "</section>\n";
}

}  // namespace

PageHistory ReadPageHistory(const history::History& history, history::Date as_of) {
    return {history.Span(),
            as_of,
            history.SilentFeeds(as_of),
            history.MailPerDay(as_of),
            history.CompareWeekAndMonth(as_of),
            history.Unlisted(as_of),
            history.Busiest(as_of),
            history.Dormant(as_of)};
}

void WriteHistorySections(const PageHistory& history, TextOutput& out) {
    SilentFeeds(history, out);
    MailOfTheMonth(history, out);
    Unlisted(history, out);
    Busiest(history, out);
    Dormant(history, out);
}

}  // namespace marfin::view
