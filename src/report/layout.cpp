// The report lines, top to bottom. Box characters are code page 437 single-line box
// drawing; every line ends with CR LF.
#include "report/layout.h"

#include "common/dos_text.h"
#include "common/error.h"
#include "common/number.h"
#include "common/record_file.h"
#include "common/version.h"
#include "tally/tally_record.h"

namespace marfin::report {

namespace {

// Code page 437 box drawing.
constexpr char kTopLeft = '\xDA', kHorizontal = '\xC4', kTopRight = '\xBF', kVertical = '\xB3',
               kBottomLeft = '\xC0', kBottomRight = '\xD9', kRuleLeft = '\xC3', kRuleRight = '\xB4',
               kDividerTop = '\xC2', kDividerBottom = '\xC1';

std::string Repeat(std::size_t n, char c) { return std::string(n, c); }
std::string Blanks(std::size_t n) { return std::string(n, ' '); }

constexpr std::string_view kColumnHeadings =
    " Area Description               Msgs   Area Description               Msgs ";

// Blanks in front of a number right-aligned in width; too wide ends the run.
std::string Fill(const std::string& text, std::size_t width, std::string_view what) {
    if (text.size() > width) {
        throw Error(std::string(what) + " " + text + " is wider than its " + std::to_string(width) +
                    "-character column in the totals box");
    }
    // Only the blanks are returned, so that the caller can put a colour between them and the
    // number. A text exactly as wide as its column gets none.
    return Blanks(width - text.size());
}

class Writer {
public:
    Writer(const Palette& palette) : p_(palette) {}
    Writer& operator<<(std::string_view text) {
        out_ += text;
        return *this;
    }
    Writer& operator<<(char c) {
        out_ += c;
        return *this;
    }
    void End() { out_ += "\r\n"; }
    void Reserve(std::size_t bytes) { out_.reserve(bytes); }
    std::string Take() { return std::move(out_); }
    // Held by reference, so the palette must outlive the writer. The box functions read their
    // colours from here.
    const Palette& p_;

private:
    std::string out_;
};

void TitleBox(Writer& w, const ReportInput& in) {
    const Palette& p = w.p_;
    std::size_t length = in.system_name.size();
    // The box is length + 34 wide with its sides, and 77 less that is 43 - length; half of it
    // centres the title over the 77-character boxes. A name of 20 gives a margin of 11 and a box
    // of 54. The subtraction is unsigned, so length must not exceed 43.
    std::size_t margin = (43 - length) / 2;
    // The label before the name has 31 characters and one blank follows the name, which makes 32.
    std::size_t inner = length + 32;
    // The 30 is the room counted for the date text. A name of 21 makes inner 53 and leaves 23
    // blanks, 11 on the left and 12 on the right.
    std::size_t left_fill = (inner - 30) / 2, right_fill = inner - 30 - left_fill;
    w << p.Blue << Blanks(margin) << kTopLeft << Repeat(inner, kHorizontal) << kTopRight;
    w.End();
    w << Blanks(margin) << kVertical << p.White << " QWK Insertion Statistics for: " << p.Cyan
      << in.system_name << " " << p.Blue << kVertical;
    w.End();
    // No colour is needed first: the line above ended in blue, which is still in force.
    w << Blanks(margin) << kVertical << p.White << Blanks(left_fill) << DateText(in.stamp)
      << Blanks(right_fill) << p.Blue << kVertical;
    w.End();
    w << Blanks(margin) << kBottomLeft << Repeat(inner, kHorizontal) << kBottomRight;
    w.End();
}

// One tally record's cell text, straight from the record's 33 bytes.
void Cell(Writer& w, std::string_view record) {
    using namespace tally;
    w << record.substr(kNumberOffset, kNumberWidth) << " " << w.p_.White
      << record.substr(kNameOffset, kNameWidth) << " " << w.p_.Cyan
      << record.substr(kCountOffset, kCountWidth);
}

void NetworkBox(Writer& w, bbs::NetworkEntry& entry, std::string_view image,
                const ReportSections& sections, std::int64_t& grand_total) {
    const Palette& p = w.p_;
    w << Blanks(78);
    w.End();
    EnterSection(sections.box_head);
    // The count comes from the image's size and is stored in the entry, where TotalsBox later
    // reads it to decide whether the network gets a row.
    entry.TallyRecordCount =
        static_cast<std::int64_t>(RecordCount(image.size(), tally::kTallyRecordLength));
    w << p.Blue << kTopLeft << p.White << " " << entry.Name << " " << p.Blue
      << Repeat(73 - entry.Name.size(), kHorizontal) << kTopRight;
    w.End();
    w << p.Blue << kVertical << p.Yellow << kColumnHeadings << p.Blue << kVertical;
    w.End();
    w << kRuleLeft << Repeat(37, kHorizontal) << kDividerTop << Repeat(37, kHorizontal)
      << kRuleRight;
    w.End();

    EnterSection(sections.box_body);
    auto count = static_cast<std::size_t>(entry.TallyRecordCount);
    // Rounded up, so that an odd count puts its extra record in the left column.
    std::size_t rows = (count + 1) / 2;
    // Returns record n, counted from 1, and adds its messages to both totals. Because of that side
    // effect it must be called exactly once for each record; a second call would count the
    // messages twice.
    auto take = [&](std::size_t n) {
        std::string_view r =
            image.substr((n - 1) * tally::kTallyRecordLength, tally::kTallyRecordLength);
        std::int64_t messages = ParseCount(r.substr(tally::kCountOffset, tally::kCountWidth));
        entry.MessageTotal += messages;
        grand_total += messages;
        return r;
    };
    // The records run down the left column and then down the right one. Five records make 3 rows:
    // 1 and 4, 2 and 5, then 3 alone.
    for (std::size_t j = 1; j <= rows; ++j) {
        w << p.Blue << kVertical << " " << p.Cyan;
        Cell(w, take(j));
        w << " " << p.Blue << kVertical;
        if (j + rows <= count) {
            w << p.Cyan << " ";
            Cell(w, take(j + rows));
            w << " " << p.Blue << kVertical;
        } else {
            w << Blanks(37) << p.Blue << kVertical;
        }
        w.End();
    }
    w << p.Blue << kBottomLeft << Repeat(37, kHorizontal) << kDividerBottom
      << Repeat(37, kHorizontal) << kBottomRight;
    w.End();
}

void TotalsRow(Writer& w, const bbs::NetworkEntry& entry) {
    const Palette& p = w.p_;
    // A name longer than the 20-character column is cut to fit it.
    std::string name = entry.Name.substr(0, 20);
    std::string cc = DecimalText(entry.ConferenceCount);
    std::string tc = DecimalText(entry.TallyRecordCount);
    std::string mt = DecimalText(entry.MessageTotal);
    // The widths add up to the 75 between the sides: 1 + 20 + 15 + 7 + 15 + 7 + 9 + 1. Changing
    // one means changing the headings in TotalsBox too.
    w << kVertical << " " << p.White << name << Blanks(20 - name.size());
    w << Fill(cc, 15, "the conference count") << p.Cyan << cc << Blanks(7);
    w << Fill(tc, 15, "the count of conferences receiving mail") << p.White << tc << Blanks(7);
    w << Fill(mt, 9, "the message total of network '" + entry.Name + "',") << p.Cyan << mt << " "
      << p.Blue << kVertical;
    w.End();
}

void TotalsBox(Writer& w, const bbs::NetworkTable& networks, std::int64_t grand_total) {
    const Palette& p = w.p_;
    w << Blanks(78);
    w.End();
    w << p.Blue << kTopLeft << p.Green << " TOTALS " << p.Blue << Repeat(67, kHorizontal)
      << kTopRight;
    w.End();
    // Both heading lines are spaced so that their words end where the figures of TotalsRow end, at
    // characters 36, 58 and 74 inside the box.
    w << kVertical << p.Yellow << Blanks(25) << "Conferences" << Blanks(11) << "Conferences"
      << Blanks(8) << "Messages " << p.Blue << kVertical;
    w.End();
    w << kVertical << p.Yellow << " Network            "
      << "  In The Network        Receiving Mail        Imported " << p.Blue << kVertical;
    w.End();
    w << p.Blue << kRuleLeft << Repeat(75, kHorizontal) << kRuleRight;
    w.End();
    for (const bbs::NetworkEntry& entry : networks) {
        // A network whose tally file holds no records has a box above but no row here.
        if (entry.TallyRecordCount != 0) TotalsRow(w, entry);
    }
    w << kRuleLeft << Repeat(75, kHorizontal) << kRuleRight;
    w.End();
    std::string total = DecimalText(grand_total);
    w << kVertical << p.Yellow << Blanks(43) << "Total messages imported: ";
    // 43 blanks, 25 characters of label, 6 of figure and a blank make 75, which ends the total
    // under the message column. A total of seven digits ends the run.
    w << Fill(total, 6, "the grand total of messages") << p.White << total << " " << p.Blue
      << kVertical;
    w.End();
    w << kBottomLeft << Repeat(75, kHorizontal) << kBottomRight;
    w.End();
}

}  // namespace

// The strings are left empty, so the layout code needs no separate path for the plain report.
Palette PlainPalette() { return {}; }

Palette ColourSequenceTable() {
    // Matched to Palette's members by position, so the two orders must stay the same.
    return {"\x1b[1;30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[37m", "\x1b[1;33m"};
}

// Network boxes must come before the totals box, because drawing them is what counts the records
// and sums the messages. The sums are added to what the caller passes in and are not reset, so
// laying out the same table twice without clearing them would double the figures. A width error
// can leave them already changed.
std::string LayOutReport(const ReportInput& input, bbs::NetworkTable& networks,
                         const Palette& palette, const ReportSections& sections,
                         std::int64_t& grand_total) {
    Writer w(palette);
    // About 64 bytes a record with colour, and the boxes around them.
    std::size_t records = 0;
    for (const auto& tally : input.tallies)
        records += tally ? tally->size() / tally::kTallyRecordLength : 0;
    // Only an estimate to spare reallocations; the text still grows if it runs over.
    w.Reserve(8192 + 200 * networks.size() + 64 * records);
    w << palette.White << "@MOREON@@BREAKON@@CLS@";
    w.End();
    w << Blanks(25) << palette.Green << "MarrowfinchTallySheet " << kShortVersion;
    w.End();
    TitleBox(w, input);
    for (std::size_t i = 0; i < networks.size(); ++i) {
        // Tallies are matched to networks by position. A network past the end of the list, or with
        // no tally there, gets no box and its entry is left untouched.
        if (i < input.tallies.size() && input.tallies[i]) {
            NetworkBox(w, networks[i], *input.tallies[i], sections, grand_total);
        }
    }
    TotalsBox(w, networks, grand_total);
    w << palette.DarkGrey << Blanks(16) << "Marfin " << kShortVersion
      << " * Oakmire Software * (555) 555-0147";
    w.End();
    w << Blanks(79);
    w.End();
    w << palette.White << "@PAUSE@";
    w.End();
    return w.Take();
}

}  // namespace marfin::report
