// Detail-line columns and the count rule on arbitrary lines.
#include <string>

#include "common/fixed_field.h"
#include "common/number.h"
#include "harness.h"
#include "tally/detail_line.h"

// The whole input is taken as one detail line, and the parsed name and count are held against
// their limits and then against the same columns cut out plainly. The line is then read again as a
// bare count, to test that numbers survive being written and read back. No error is caught, so
// parsing has to accept any bytes and any length, an empty line included.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    marfin::tally::DetailLine d = marfin::tally::ParseDetailLine(line);
    marfin::fuzz::Check(d.conference_name.size() <= 41, "the name has at most 41 columns");
    marfin::fuzz::Check(d.conference_name.empty() || d.conference_name.back() != ' ',
                        "trailing blanks are removed");
    // The minus sign takes one of the six columns, which leaves five digits below zero.
    marfin::fuzz::Check(d.message_count >= -99999 && d.message_count <= 999999,
                        "a 6-column count has at most 6 characters");
    // The quick ways through the name and count columns agree with the plain rules.
    marfin::fuzz::Check(
        d.conference_name == marfin::TrimTrailingBlanks(marfin::Columns(line, 16, 41)),
        "the name is columns 17 to 57 without trailing blanks");
    // Offsets start at 0: the name covers 16 to 56, so the count begins at 57.
    marfin::fuzz::Check(d.message_count == marfin::ParseCount(marfin::Columns(line, 57, 6)),
                        "the count is the count rule over columns 58 to 63");
    std::int64_t value = marfin::ParseCount(line);
    std::string text = marfin::DecimalText(value);
    marfin::fuzz::Check(marfin::ParseCount(text) == value, "a count reads back from its text");
    char field[4];
    bool fits = marfin::WriteRightJustified(value, field, 4);
    // Four characters hold -999 to 9999; both functions must draw the line at the same place.
    marfin::fuzz::Check(fits == marfin::FitsWidth(value, 4), "FitsWidth agrees with the writer");
    // The field is read back only after a successful write, and with its length given, as it has
    // no terminating NUL.
    if (fits)
        marfin::fuzz::Check(marfin::ParseCount({field, 4}) == value, "right-justified reads back");
    return 0;
}
