// Tables, cells and names as every section writes them; every name from the history
// written as the text of its glyphs and escaped, so that no name can become markup.
#include "view/section_markup.h"

#include "common/number.h"
#include "view/history_text.h"
#include "view/html_text.h"

namespace marfin::view {

std::string SpanText(const history::Days& days) { return ProseSpan(days.first, days.last); }

// The plural is formed by adding an s, so the noun must be a regular one in the singular. Only
// exactly 1 stays singular: 0 gives "0 runs".
std::string Counted(std::int64_t count, std::string_view noun) {
    return DecimalText(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

void Name(TextOutput& out, std::string_view name) {
    out << "<strong>";
    AppendHistoryText(out, name);
    out << "</strong>";
}

// Caption and headings are written as they stand, without escaping, so they must already be fit
// for HTML. CloseTable has to follow to end the body, the table and its frame.
void OpenTable(TextOutput& out, std::initializer_list<Column> columns, std::string_view caption) {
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

// Writes the text unescaped, which suits figures; a name from the history goes through
// AppendHistoryText instead.
void Cell(TextOutput& out, std::string_view text) { out << "<td>" << text << "</td>"; }

// Leaves the row open: the caller adds the remaining cells and the closing tr.
void NameHeading(TextOutput& out, std::string_view name) {
    out << "<tr><th scope=\"row\">";
    AppendHistoryText(out, name);
    out << "</th>";
}

// Fills three columns and neither opens nor closes the row, so the caller does both.
void ConferenceCells(TextOutput& out, const history::ConferenceRef& conference) {
    Cell(out, DecimalText(conference.number));
    out << "<th scope=\"row\">";
    AppendHistoryText(out, conference.name);
    out << "</th><td class=\"t\">";
    AppendHistoryText(out, conference.network);
    out << "</td>";
}

void ConferenceText(TextOutput& out, const history::ConferenceRef& conference) {
    out << DecimalText(conference.number) << " ";
    Name(out, conference.name);
}

void Fix(TextOutput& out, std::string_view fix) {
    out << "<p class=\"fix\">Fix: " << fix << "</p>\n";
}

}  // namespace marfin::view
