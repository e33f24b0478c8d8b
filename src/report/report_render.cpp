// The report lines: the display codes and product line, the title box, a box per network
// with a tally file, the totals box, the footer and the pause code.
#include "report/report_render.h"

namespace marfin::report {

namespace {

namespace col = columns;

void TitleBoxLines(DisplayText& text, const ReportModel& model) {
    // The label, the name and a blank on the first line, the date under them.
    const TitleLine lines[] = {
        {{Colour::White, col::kTitleLabel}, {Colour::Cyan, model.system_name}, {Colour::Cyan, " "}},
        {{Colour::White, model.date_text}},
    };
    TitleBox(text, lines);
}

// A tally record's cell text, straight from its fields: number, name and message count.
void Cell(DisplayText& text, tally::TallyRecordView record) {
    text << record.NumberField() << ' ' << Colour::White << record.NameField() << ' '
         << Colour::Cyan << record.CountField();
}

void NetworkBoxLines(DisplayText& text, const NetworkBox& network) {
    std::size_t right_cells = 0;
    while (right_cells < network.rows.size() && network.rows[right_cells].right) ++right_cells;
    CellBox(text, network.name, network.rows.size(), right_cells,
            [&network](DisplayText& t, std::size_t row, bool right) {
                Cell(t, right ? *network.rows[row].right : network.rows[row].left);
            });
}

void TotalsBoxLines(DisplayText& text, const ReportModel& model) {
    Box box;
    BlankLine(text, col::kSpacerWidth);
    box.LabelledTop(text, col::kTotalsLabel, Colour::Green);
    for (std::string_view heading : col::kTotalsHeadings) box.TextLine(text, heading, kHeading);
    box.Line(text, Edge::Rule, kFrame);
    for (const TotalsRow& row : model.totals) {
        box.Open(text);
        text.Blanks(col::kNameLead) << Colour::White << row.name;
        text.Blanks(col::kName - row.name.size());
        Figure(text, row.conferences, col::kConferences, Colour::Cyan);
        Figure(text, row.receiving_mail, col::kReceivingMail, Colour::White);
        Figure(text, row.messages_imported, col::kMessages, Colour::Cyan);
        box.Close(text);
    }
    box.Line(text, Edge::Rule);
    box.Open(text);
    text << kHeading;
    text.Blanks(col::kBoxInner - col::kGrandTotalLabel.size() - col::kGrandTotal.width -
                col::kGrandTotal.blanks_after)
        << col::kGrandTotalLabel;
    Figure(text, model.grand_total, col::kGrandTotal, Colour::White);
    box.Close(text);
    box.Line(text, Edge::Bottom);
}

std::size_t CellCount(const ReportModel& model) {
    std::size_t records = 0;
    for (const NetworkBox& box : model.boxes) records += 2 * box.rows.size();
    return records;
}

}  // namespace

std::string RenderReport(const ReportModel& model, const Palette& palette) {
    DisplayText text(palette);
    // About 64 bytes a cell with colour, and the boxes around them.
    text.Reserve(8192 + 400 * model.boxes.size() + 64 * CellCount(model));
    OpeningLines(text);
    TitleBoxLines(text, model);
    for (const NetworkBox& box : model.boxes) NetworkBoxLines(text, box);
    TotalsBoxLines(text, model);
    ClosingLines(text);
    return text.Take();
}

}  // namespace marfin::report
