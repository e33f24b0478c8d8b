// The bulletin's lines, top to bottom, drawn with the reports' box layer: every box is the
// reports' 77 characters wide, so that no line is longer than the reports' 79.
#include "report/period_bulletin.h"

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "common/fixed_field.h"
#include "common/number.h"
#include "report/report_columns.h"
#include "tally/tally_record.h"

namespace marfin::report {

namespace {

namespace col = columns;
using columns::Column;

// The totals box: the network's name, this period's messages, the previous period's, and
// the change as a difference and a percent.
using columns::kName;
using columns::kNameLead;
constexpr Column kCurrent{13, 2}, kPrevious{13, 2}, kDifference{11, 1}, kPercent{10, 2};
// Widening a column means taking the same amount from another, or the build stops here. The four
// columns and their blanks take 54 characters of the box.
static_assert(kNameLead + kName + kCurrent.width + kCurrent.blanks_after + kPrevious.width +
                  kPrevious.blanks_after + kDifference.width + kDifference.blanks_after +
                  kPercent.width + kPercent.blanks_after ==
              col::kBoxInner);
constexpr std::string_view kAllNetworks = "All networks";

// The days box: the day, then its bar, then the messages.
constexpr std::size_t kDayLabel = 10, kAfterLabel = 2, kBar = kBarCells;
constexpr Column kDayMessages{11, 1};
static_assert(kNameLead + kDayLabel + kAfterLabel + kBar + kDayMessages.width +
                  kDayMessages.blanks_after ==
              col::kBoxInner);
constexpr char kShades[] = {'\xB0', '\xB1', '\xB2', '\xDB'};  // a quarter of a cell to all of it
constexpr std::string_view kNoRun = "no run";
constexpr std::string_view kBeforeHistory = "before the history";

void CheckWidth(std::int64_t value, std::size_t width, const std::string& what) {
    CheckFigureWidth(value, width, what, "the bulletin");
}

void CheckText(std::string_view value, std::size_t width, const std::string& what) {
    if (value.size() > width) {
        throw Error(what + " " + std::string(value) + " is wider than its " +
                    std::to_string(width) + "-character column in the bulletin");
    }
}

// Every figure fits its column: a conference's count may take what it needs of its name.
void CheckFigures(const PeriodBulletin& b) {
    auto check_totals = [](const BulletinNetwork& n, const std::string& of) {
        CheckWidth(n.current, kCurrent.width, "the messages" + of);
        // An untold previous figure is shown as kNoFigure by TotalsRow, so its number needs no
        // check.
        if (!n.previous_untold) CheckWidth(n.previous, kPrevious.width, "the messages before" + of);
        CheckText(n.difference, kDifference.width, "the change" + of);
        CheckText(n.percent, kPercent.width, "the change in percent" + of);
    };
    for (const BulletinNetwork& network : b.networks) {
        check_totals(network, " of network '" + Printable(network.name) + "',");
        for (const BulletinConference& c : network.conferences) {
            // ConferenceCell subtracts the number's length from this width without a test of its
            // own, and relies on this check.
            CheckWidth(c.number, tally::kNumberWidth, "the conference number");
        }
    }
    check_totals(b.all, " of all networks");
    // TotalsHeading subtracts the length of both headings from their column widths, so a longer
    // one must be stopped here.
    CheckText(b.current_heading, kCurrent.width, "the heading");
    CheckText(b.previous_heading, kPrevious.width, "the heading");
    for (const BulletinDay& day : b.days) {
        CheckWidth(day.messages, kDayMessages.width, "the messages of " + day.label + ",");
    }
}

void TitleLines(DisplayText& text, const PeriodBulletin& b) {
    // The title pieces hold only views, so label and as_of are named variables that live until
    // TitleBox has returned. A temporary string in the list would leave a view of freed text.
    std::string label =
        std::string(" QWK Insertion Statistics of the ") + (b.monthly ? "Month " : "Week ");
    std::string as_of = "so far, as of " + b.as_of_text;
    std::vector<TitleLine> lines = {{{Colour::White, label}}, {{Colour::Cyan, b.period_text}}};
    if (!b.as_of_text.empty()) lines.push_back({{Colour::White, as_of}});
    if (b.conferences_left_out) {
        lines.push_back({{Colour::DarkGrey, "the history keeps only month sums of these days"}});
    }
    TitleBox(text, lines);
}

// A conference's cell: its number, its name, its messages; a count wider than the tally
// record's takes the room it needs from the end of the name.
void ConferenceCell(DisplayText& text, const BulletinConference& c) {
    std::string number = DecimalText(c.number), count = DecimalText(c.messages);
    // Whatever the count takes beyond its usual width comes off the name, so the cell's total
    // width stays the same. A count two digits wider than kCountWidth shortens the name by two
    // characters.
    std::size_t count_width = std::max(count.size(), tally::kCountWidth);
    std::size_t name_width = tally::kNameWidth + tally::kCountWidth - count_width;
    text.Blanks(tally::kNumberWidth - number.size())
        << number << ' ' << Colour::White << Fit(c.name, name_width) << ' ' << Colour::Cyan;
    text.Blanks(count_width - count.size()) << count;
}

void NetworkBoxes(DisplayText& text, const PeriodBulletin& b) {
    for (const BulletinNetwork& network : b.networks) {
        // A network without conferences gets no box of its own, though TotalsBox still gives it a
        // row.
        if (network.conferences.empty()) continue;
        const std::vector<BulletinConference>& cells = network.conferences;
        std::size_t rows = (cells.size() + 1) / 2;
        // The right column gets what the left one leaves: 5 conferences make 3 rows and 2 right
        // cells.
        CellBox(text, network.name, rows, cells.size() - rows,
                [&cells, rows](DisplayText& t, std::size_t row, bool right) {
                    // The right cells continue where the left column ended: with 3 rows, the right
                    // cell of row 1 is cells[4]. The index stays in range because CellBox asks for
                    // a right cell only in the first cells.size() - rows rows.
                    ConferenceCell(t, cells[right ? row + rows : row]);
                });
    }
}

std::string TotalsHeading(const PeriodBulletin& b) {
    std::string heading = Fit(" Network", kNameLead + kName);
    for (auto [title, column] : {std::pair{std::string_view(b.current_heading), kCurrent},
                                 std::pair{std::string_view(b.previous_heading), kPrevious},
                                 std::pair{std::string_view("Change"), kDifference}}) {
        // Puts the title at the right end of its column, above the figures: "Change" has 6
        // characters in a width of 11, so 5 blanks go before it and 1 after.
        heading += Fit("", column.width - title.size()) + std::string(title) +
                   Fit("", column.blanks_after);
    }
    // The percent column has no title, so this last step brings the line to the full width that
    // TextLine expects.
    return Fit(heading, col::kBoxInner);
}

// The change's colour, as the web page shows it: a rise green, a drop red, no change in
// the plain colour of the names.
Colour ChangeColour(const BulletinNetwork& n) {
    // Tested first, so that a previous figure that isn't known is never compared.
    if (n.previous_untold) return Colour::White;
    if (n.current > n.previous) return Colour::Green;
    if (n.current < n.previous) return Colour::Red;
    return Colour::White;
}

// The name is passed apart from the network because the row for the sum of them is shown under
// kAllNetworks.
void TotalsRow(DisplayText& text, const Box& box, const BulletinNetwork& n, std::string_view name) {
    box.Open(text);
    text.Blanks(kNameLead) << Colour::White << Fit(name, kName);
    Figure(text, n.current, kCurrent, Colour::Cyan);
    if (n.previous_untold) {
        RightAligned(text, kNoFigure, kPrevious, Colour::White);
    } else {
        Figure(text, n.previous, kPrevious, Colour::White);
    }
    RightAligned(text, n.difference, kDifference, ChangeColour(n));
    RightAligned(text, n.percent, kPercent, ChangeColour(n));
    box.Close(text);
}

void TotalsBox(DisplayText& text, const PeriodBulletin& b) {
    Box box;
    BlankLine(text, col::kSpacerWidth);
    box.LabelledTop(text, col::kTotalsLabel, Colour::Green);
    box.TextLine(text, TotalsHeading(b), kHeading);
    box.Line(text, Edge::Rule, kFrame);
    for (const BulletinNetwork& network : b.networks) TotalsRow(text, box, network, network.name);
    box.Line(text, Edge::Rule);
    TotalsRow(text, box, b.all, kAllNetworks);
    if (!b.history_begins_text.empty()) {
        box.TextLine(
            text,
            Fit(" " + b.previous_heading + ": the history begins on " + b.history_begins_text,
                col::kBoxInner),
            Colour::DarkGrey);
    }
    box.Line(text, Edge::Bottom);
}

void DaysBox(DisplayText& text, const PeriodBulletin& b) {
    // The largest day sets the scale, and its bar fills the whole width. If no day has messages
    // this stays 0 and ShadeBar returns empty bars.
    std::int64_t most = 0;
    for (const BulletinDay& day : b.days) most = std::max(most, day.messages);
    Box box;
    BlankLine(text, col::kSpacerWidth);
    box.LabelledTop(text, "MESSAGES PER DAY", Colour::Green);
    for (const BulletinDay& day : b.days) {
        using Kind = BulletinDay::Kind;
        box.Open(text);
        // Days still to come and days before the history get a grey label; a day without a run
        // keeps the white one.
        bool shaded = day.kind == Kind::Later || day.kind == Kind::BeforeHistory;
        text.Blanks(kNameLead) << (shaded ? Colour::DarkGrey : Colour::White)
                               << Fit(day.label, kDayLabel);
        text.Blanks(kAfterLabel);
        if (day.kind == Kind::Ran) {
            std::string bar = ShadeBar(day.messages, most);
            text << Colour::Green << bar;
            // Each bar character is one byte and one cell, so the string's size is its width on
            // screen. ShadeBar returns at most kBar of them, which keeps this subtraction from
            // wrapping.
            text.Blanks(kBar - bar.size());
            Figure(text, day.messages, kDayMessages, Colour::Cyan);
        } else {
            std::string_view shown = day.kind == Kind::NoRun           ? kNoRun
                                     : day.kind == Kind::BeforeHistory ? kBeforeHistory
                                                                       : "";
            text << Colour::DarkGrey << shown;
            // The blanks cover the rest of the bar and the whole messages column, so the right
            // side lines up with the days that have a figure.
            text.Blanks(kBar - shown.size() + kDayMessages.width + kDayMessages.blanks_after);
        }
        box.Close(text);
    }
    box.Line(text, Edge::Bottom);
}

}  // namespace

std::string ShadeBar(std::int64_t messages, std::int64_t most) {
    if (messages <= 0 || most <= 0) return {};
    // Works in quarter cells, rounded to the nearest. The product is taken in floating point, so a
    // large count can't overflow an integer.
    auto quarters = static_cast<std::size_t>(
        std::llround(4.0 * kBar * static_cast<double>(messages) / static_cast<double>(most)));
    // The lower limit gives a day with few messages at least the lightest shade, which sets it
    // apart from a day with none.
    quarters = std::clamp<std::size_t>(quarters, 1, 4 * kBar);
    std::string bar(quarters / 4, kShades[3]);
    // A remainder of 1 to 3 picks one of the first three shades. Ten quarters make two full cells
    // and then kShades[1], the half shade.
    if (quarters % 4 != 0) bar += kShades[quarters % 4 - 1];
    return bar;
}

// The checks come first because the box functions subtract lengths from column widths and count on
// them to fit; a figure too wide throws before any text is built. The boxes are then appended in
// the order they appear on screen, and the finished text is moved out to the caller.
std::string RenderPeriodBulletin(const PeriodBulletin& bulletin, const Palette& palette) {
    CheckFigures(bulletin);
    DisplayText text(palette);
    OpeningLines(text);
    TitleLines(text, bulletin);
    NetworkBoxes(text, bulletin);
    TotalsBox(text, bulletin);
    DaysBox(text, bulletin);
    ClosingLines(text);
    return text.Take();
}

}  // namespace marfin::report
