// The count rule and the decimal forms.
#include "common/number.h"

#include <gtest/gtest.h>

namespace marfin {
namespace {

// Pins how decimal text becomes a 64-bit count and how a number is written back, with or without a
// fixed width. FitsWidth is checked against the length of DecimalText, so the two must change
// together.
TEST(ParseCount, FollowsTheCountRule) {
    struct Case {
        const char* text;
        // Blanks, tabs and line feeds are skipped in front, but a CR is not, so "\r12" gives 0.
        // After an optional sign, digits count up to the first other character: "-12.9" gives -12
        // and "- 5" gives 0. Too large a number stops at INT64_MAX.
        std::int64_t value;
    } cases[] = {
        {"    12", 12},      {"12    ", 12},   {"", 0},           {"abc", 0},
        {" \t\n7", 7},       {"-5", -5},       {"+5", 5},         {"12.5", 12},
        {"-12.9", -12},      {".5", 0},        {"- 5", 0},        {"1 2", 1},
        {"0009", 9},         {"12abc", 12},    {"\r12", 0},       {"99999999999999999999999", INT64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCount(c.text), c.value) << '"' << c.text << '"';
}

TEST(WriteRightJustified, FillsOrRefuses) {
    struct Case {
        std::int64_t value;
        const char* text;  // nullptr: too wide for 4 characters
    } cases[] = {
        {7, "   7"}, {1234, "1234"}, {0, "   0"}, {9999, "9999"}, {10000, nullptr},
        {-999, "-999"}, {-1000, nullptr}, {-5, "  -5"},
    };
    for (const Case& c : cases) {
        // Filled with x so that a refusal can be seen to leave the field untouched: -1000 needs
        // five characters, and "xxxx" must remain.
        char field[4] = {'x', 'x', 'x', 'x'};
        bool fits = WriteRightJustified(c.value, field, 4);
        EXPECT_EQ(fits, c.text != nullptr) << c.value;
        EXPECT_EQ(std::string(field, 4), c.text ? c.text : "xxxx") << c.value;
    }
}

TEST(FitsWidth, AgreesWithTheDecimalText) {
    for (std::int64_t v : std::initializer_list<std::int64_t>{0, 9, 10, -1, -9, -10, 99, 999, 1000, 9999,
                                                             10000, -999, -1000, INT64_MAX, INT64_MIN,
                                                             999999999999999999, -99999999999999999,
                                                             -999999999999999999, -1000000000000000000}) {
        // 20 is the length of INT64_MIN's text, a sign and 19 digits, so the widths run from too
        // narrow to wide enough for every value. INT64_MIN is also the value whose magnitude does
        // not fit in 64 signed bits.
        for (std::size_t width = 1; width <= 20; ++width) {
            EXPECT_EQ(FitsWidth(v, width), DecimalText(v).size() <= width) << v << " in " << width;
        }
    }
}

TEST(DecimalText, IsShortestWithoutFill) {
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(16777217), "16777217");  // a 32-bit float would round this
    EXPECT_EQ(DecimalText(-42), "-42");
}

}  // namespace
}  // namespace marfin
