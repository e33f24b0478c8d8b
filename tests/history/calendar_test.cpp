// The history's dates as texts: a run's stamp and a day are real dates of that exact shape
// or nothing, and a day's text reads back as the same day.
#include "history/calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace marfin {
namespace {

TEST(HistoryCalendar, StampsAndDaysOfExactlyTheirShape) {
    struct Case {
        const char* stamp;
        const char* day;  // its date, or nullptr when it is no stamp
    };
    const Case cases[] = {
        {"2026-12-23 14:05", "2026-12-23"},
        {"2028-02-29 00:00", "2028-02-29"},  // a leap day
        {"2000-02-29 23:59", "2000-02-29"},
        {"2100-02-29 10:00", nullptr},  // 2100 is no leap year
        {"2026-04-31 10:00", nullptr},
        {"2026-13-01 10:00", nullptr},
        {"2026-00-10 10:00", nullptr},
        {"2026-12-23 24:00", nullptr},
        {"2026-12-23 14:60", nullptr},
        {"2026-12-23T14:05", nullptr},
        {"2026-12-23 14:05:00", nullptr},
        {"2026-1-23 14:05  ", nullptr},
        {"0999-12-23 14:05", nullptr},
        {"2026-12-2x 14:05", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<history::Date> day = history::StampDate(c.stamp);
        ASSERT_EQ(day.has_value(), c.day != nullptr) << c.stamp;
        if (!day) continue;
        EXPECT_EQ(history::DateText(*day), c.day) << c.stamp;
        EXPECT_EQ(history::ParseDate(c.day), day) << c.stamp;
        EXPECT_EQ(history::MonthText(*day), std::string(c.day).substr(0, 7)) << c.stamp;
    }
}

// A run's stamp from one reading of the clock: its minute, seconds dropped, and read back
// as the reading's day.
TEST(HistoryCalendar, AStampIsTheMinuteOfAReadingOfTheClock) {
    struct Case {
        platform::ClockReading moment;
        const char* stamp;
    } cases[] = {
        {{2026, 12, 23, 14, 5, 59}, "2026-12-23 14:05"},
        {{2027, 1, 1, 0, 0, 0}, "2027-01-01 00:00"},
        {{2028, 2, 29, 23, 59, 30}, "2028-02-29 23:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(history::StampText(c.moment), c.stamp);
        EXPECT_EQ(history::StampDate(c.stamp), history::Date{c.moment.Date()}) << c.stamp;
        std::optional<platform::ClockReading> read = history::ParseStamp(c.stamp);
        ASSERT_TRUE(read) << c.stamp;
        platform::ClockReading minute = c.moment;
        minute.second = 0;
        EXPECT_EQ(std::tie(read->year, read->month, read->day, read->hour, read->minute,
                           read->second),
                  std::tie(minute.year, minute.month, minute.day, minute.hour, minute.minute,
                           minute.second))
            << c.stamp;
    }
}

// The import log's header: mm-dd-yyyy, nothing else.
TEST(HistoryCalendar, DosDatesOfExactlyTheirShape) {
    struct Case {
        const char* dos;
        const char* day;  // the same date as the history writes it, or nullptr
    };
    const Case cases[] = {
        {"12-23-2026", "2026-12-23"},
        {"02-29-2028", "2028-02-29"},
        {"01-01-1970", "1970-01-01"},
        {"02-29-2100", nullptr},
        {"13-01-2026", nullptr},
        {"12-32-2026", nullptr},
        {"12/23/2026", nullptr},
        {"2026-12-23", nullptr},
        {"1-23-2026 ", nullptr},
        {"12-23-20x6", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<history::Date> day = history::ParseDosDate(c.dos);
        ASSERT_EQ(day.has_value(), c.day != nullptr) << c.dos;
        if (!day) continue;
        EXPECT_EQ(history::DateText(*day), c.day) << c.dos;
    }
}

// A period so far against the same days of the one before, a complete one against the
// whole one before; and the last period complete on a day. 2026-12-23 is a Wednesday.
TEST(HistoryCalendar, PeriodsComparedLikeForLike) {
    using history::PeriodKind;
    struct Case {
        const char* day;
        PeriodKind kind;
        const char *first, *last, *previous_first, *previous_last;
        bool so_far;
        const char *complete_first, *complete_last;
    };
    const Case cases[] = {
        {"2026-12-23", PeriodKind::Week, "2026-12-21", "2026-12-23", "2026-12-14", "2026-12-16",
         true, "2026-12-14", "2026-12-20"},
        {"2026-12-21", PeriodKind::Week, "2026-12-21", "2026-12-21", "2026-12-14", "2026-12-14",
         true, "2026-12-14", "2026-12-20"},
        {"2026-12-27", PeriodKind::Week, "2026-12-21", "2026-12-27", "2026-12-14", "2026-12-20",
         false, "2026-12-21", "2026-12-27"},
        {"2027-01-01", PeriodKind::Week, "2026-12-28", "2027-01-01", "2026-12-21", "2026-12-25",
         true, "2026-12-21", "2026-12-27"},
        {"2026-12-03", PeriodKind::Month, "2026-12-01", "2026-12-03", "2026-11-01", "2026-11-03",
         true, "2026-11-01", "2026-11-30"},
        {"2026-12-31", PeriodKind::Month, "2026-12-01", "2026-12-31", "2026-11-01", "2026-11-30",
         false, "2026-12-01", "2026-12-31"},
        {"2027-03-30", PeriodKind::Month, "2027-03-01", "2027-03-30", "2027-02-01", "2027-02-28",
         true, "2027-02-01", "2027-02-28"},
        {"2028-03-29", PeriodKind::Month, "2028-03-01", "2028-03-29", "2028-02-01", "2028-02-29",
         true, "2028-02-01", "2028-02-29"},
        {"2027-01-31", PeriodKind::Month, "2027-01-01", "2027-01-31", "2026-12-01", "2026-12-31",
         false, "2027-01-01", "2027-01-31"},
    };
    for (const Case& c : cases) {
        history::Date day = *history::ParseDate(c.day);
        history::LikeForLike spans = history::PeriodSoFar(c.kind, day);
        EXPECT_EQ(history::DateText(spans.current.first), c.first) << c.day;
        EXPECT_EQ(history::DateText(spans.current.last), c.last) << c.day;
        EXPECT_EQ(history::DateText(spans.previous.first), c.previous_first) << c.day;
        EXPECT_EQ(history::DateText(spans.previous.last), c.previous_last) << c.day;
        EXPECT_EQ(spans.so_far, c.so_far) << c.day;
        history::Days complete = history::LastCompletePeriod(c.kind, day);
        EXPECT_EQ(history::DateText(complete.first), c.complete_first) << c.day;
        EXPECT_EQ(history::DateText(complete.last), c.complete_last) << c.day;
    }
}

}  // namespace
}  // namespace marfin
