// The report lines: the display codes and product line, the title box, a box per network
// with a tally file, the totals box, the footer and the pause code.
#include "report/report_render.h"

#include "common/version.h"
#include "tally/tally_record.h"

namespace marfin::report {

namespace {

namespace col = columns;

void TitleBoxLines(DisplayText& text, const ReportModel& model) {
    // The title box is centred over the others: the label, the name and a blank inside.
    std::size_t inner = col::kTitleLabel.size() + model.system_name.size() + 1;
    std::size_t width = inner + 2;
    Box title{width < col::kBoxWidth ? (col::kBoxWidth - width) / 2 : 0, inner};
    std::size_t left_fill = (inner - col::kDateText) / 2;
    std::size_t right_fill = inner - col::kDateText - left_fill;
    title.Line(text, Edge::Top, kFrame);
    title.Open(text);
    text << Colour::White << col::kTitleLabel << Colour::Cyan << model.system_name << ' ';
    title.Close(text);
    title.Open(text);
    text << Colour::White;
    text.Blanks(left_fill) << model.date_text;
    text.Blanks(right_fill);
    title.Close(text);
    title.Line(text, Edge::Bottom);
}

// A tally record's cell text, straight from its 33 bytes: number, name and message count.
void Cell(DisplayText& text, std::string_view record) {
    using namespace tally;
    text << record.substr(kNumberOffset, kNumberWidth) << ' ' << Colour::White
         << record.substr(kNameOffset, kNameWidth) << ' ' << Colour::Cyan
         << record.substr(kCountOffset, kCountWidth);
}

void NetworkBoxLines(DisplayText& text, const NetworkBox& network) {
    Box box;
    BlankLine(text, col::kSpacerWidth);
    box.LabelledTop(text, network.name, Colour::White);
    box.TextLine(text, col::kCellHeadings, kHeading, kFrame);
    box.DividedLine(text, Edge::Rule);
    for (const BoxRow& row : network.rows) {
        // The left cell's number colour follows its blank, the right cell's comes before it.
        box.Open(text, kFrame);
        text << ' ' << Colour::Cyan;
        Cell(text, row.left);
        text << ' ' << kFrame << glyph::kVertical;
        if (row.right.empty()) {
            text.Blanks(col::kCell);
        } else {
            text << Colour::Cyan << ' ';
            Cell(text, row.right);
            text << ' ';
        }
        box.Close(text);
    }
    box.DividedLine(text, Edge::Bottom, kFrame);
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
    text << Colour::White << "@MOREON@@BREAKON@@CLS@";
    text.EndLine();
    text.Blanks(col::kProductIndent) << Colour::Green << "MarrowfinchTallySheet " << kShortVersion;
    text.EndLine();
    TitleBoxLines(text, model);
    for (const NetworkBox& box : model.boxes) NetworkBoxLines(text, box);
    TotalsBoxLines(text, model);
    text << Colour::DarkGrey;
    text.Blanks(col::kFooterIndent)
        << "Marfin " << kShortVersion << " * Oakmire Software * (555) 555-0147";
    text.EndLine();
    BlankLine(text, col::kClosingWidth);
    text << Colour::White << "@PAUSE@";
    text.EndLine();
    return text.Take();
}

}  // namespace marfin::report
