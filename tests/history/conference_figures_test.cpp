// The conference figures' JSON texts: what is written reads back the same, and only
// exactly that form is read (anything a hand could make of it otherwise is refused).
#include "history/conference_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marfin {
namespace {

using history::ConferenceFigures;
using history::FigureSums;
using history::MonthFigures;
using history::ReadFigures;

// The numbers of a text read as pairs, "id:messages id:messages", or "refused".
std::string Pairs(std::string_view text) {
    std::string read;
    bool ok = ReadFigures<2>(text, [&read](const std::array<std::int64_t, 2>& f) {
        read += (read.empty() ? "" : " ") + std::to_string(f[0]) + ":" + std::to_string(f[1]);
    });
    return ok ? read : "refused";
}

TEST(ConferenceFigures, WrittenTextsReadBackTheSame) {
    EXPECT_EQ(history::FiguresText(ConferenceFigures{}), "[]");
    EXPECT_EQ(history::FiguresText(ConferenceFigures{{3, 12}, {7, 1}, {10000, 1234567}}),
              "[[3,12],[7,1],[10000,1234567]]");
    EXPECT_EQ(history::FiguresText(MonthFigures{{3, 12, 31}, {7, 1, 4}}), "[[3,12,31],[7,1,4]]");
    EXPECT_EQ(Pairs(history::FiguresText(ConferenceFigures{{1, 0}, {9223372036854775807, 2}})),
              "1:0 9223372036854775807:2");
}

TEST(ConferenceFigures, OnlyExactlyTheWrittenFormIsRead) {
    struct Case {
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {"[]", ""},
        {"[[1,2]]", "1:2"},
        {"[[1,2],[3,40]]", "1:2 3:40"},
        {"[[0012,7]]", "12:7"},  // leading zeros are digits still
        {"[[9223372036854775807,1]]", "9223372036854775807:1"},
        {"[[9223372036854775808,1]]", "refused"},   // beyond 64 bits
        {"[[99999999999999999999,1]]", "refused"},  // 20 digits
        {"", "refused"},
        {"[", "refused"},
        {"[[1,2]", "refused"},
        {"[[1,2],]", "refused"},
        {"[[1,2][3,4]]", "refused"},
        {"[[1,2,3]]", "refused"},  // a month's triple where a pair belongs
        {"[[1]]", "refused"},
        {"[1,2]", "refused"},
        {"[[1, 2]]", "refused"},  // blanks, as sqlite3 prints JSON
        {" [[1,2]]", "refused"},
        {"[[-1,2]]", "refused"},
        {"[[+1,2]]", "refused"},
        {"[[1.5,2]]", "refused"},
        {"[[\"1\",2]]", "refused"},
        {"[[1,2]]x", "refused"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pairs(c.text), c.read) << c.text;
}

TEST(ConferenceFigures, SumsKeepTheLatestDayAndRefuseUnknownIds) {
    FigureSums sums(10);
    EXPECT_TRUE(sums.AddRunText("[[2,5],[10,1]]", 1, 3));
    EXPECT_TRUE(sums.AddRunText("[[2,4]]", 1, 9));
    EXPECT_TRUE(sums.AddRunText("[[10,1]]", -1, 12));  // a run taken out again
    EXPECT_TRUE(sums.AddMonthText("[[4,6,28]]"));
    EXPECT_EQ(sums.Messages()[2], 9);
    EXPECT_EQ(sums.LastDays()[2], 9);
    EXPECT_EQ(sums.Messages()[10], 0);
    EXPECT_EQ(sums.LastDays()[10], 3);
    EXPECT_EQ(history::FiguresText(sums.Figures()), "[[2,9,9],[4,6,28]]");

    EXPECT_FALSE(sums.AddRunText("[[11,1]]"));  // no such conference
    EXPECT_FALSE(sums.AddRunText("[[0,1]]"));
    EXPECT_FALSE(sums.AddMonthText("[[1,1,32]]"));  // no such day
    EXPECT_FALSE(sums.AddMonthText("[[1,1]]"));
    EXPECT_FALSE(FigureSums(0).AddRunText("[[1,1]]"));
}

}  // namespace
}  // namespace marfin
