// The date stamp: true weekdays and four-digit years, and the 12-hour clock.
#include "report/date_stamp.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace marfin::report {
namespace {

using platform::ClockReading;

// The dates around the ends of February test the leap year rule: 2000 has a 29th, 2100 has none.
// Counting one in 2100 would make March 1 a Tuesday instead of a Monday. Year 999 is padded to
// "0999" to keep four digits.
TEST(DateStamp, GivesTheTrueWeekdayAndTheFullYear) {
    struct Case {
        ClockReading date;
        const char* weekday;
        const char* year;
    } cases[] = {
        {{1994, 7, 4}, "Mon", "1994"},   {{1994, 1, 1}, "Sat", "1994"},
        {{1994, 2, 28}, "Mon", "1994"},  {{1994, 3, 1}, "Tue", "1994"},
        {{1999, 12, 31}, "Fri", "1999"}, {{2000, 1, 1}, "Sat", "2000"},
        {{2000, 2, 29}, "Tue", "2000"},  {{2026, 12, 23}, "Wed", "2026"},
        {{1900, 1, 1}, "Mon", "1900"},   {{2100, 3, 1}, "Mon", "2100"},
        {{999, 6, 1}, "Sat", "0999"},
    };
    for (const Case& c : cases) {
        DateStamp stamp = DateStampOf(c.date);
        EXPECT_EQ(stamp.WeekdayName, c.weekday) << c.year;
        EXPECT_EQ(stamp.YearText, c.year) << c.year;
    }
    // Single-digit months and days get a leading zero.
    DateStamp fourth = DateStampOf({1994, 7, 4});
    EXPECT_EQ(fourth.MonthText, "07");
    EXPECT_EQ(fourth.MonthName, "Jul");
    EXPECT_EQ(fourth.DayText, "04");
}

// Month 0, month 13 and February 30 do not exist; year 10000 is a real date but does not fit the
// four digits of the year text.
TEST(DateStamp, RefusesAnImpossibleClockDate) {
    for (ClockReading date : {ClockReading{2026, 13, 1}, ClockReading{2026, 2, 30},
                              ClockReading{2026, 0, 1}, ClockReading{10000, 1, 1}}) {
        EXPECT_THROW(DateStampOf(date), Error) << date.year << "-" << date.month;
    }
}

// Hours 0 and 12 both read 12, am and pm in turn, and 13 starts again at 01. The suffix carries
// its own leading blank.
TEST(DateStamp, UsesTheTwelveHourClock) {
    struct Case {
        int hour, minute;
        const char* hour_text;
        const char* minute_text;
        const char* suffix;
    } cases[] = {
        {0, 15, "12", "15", " am"},  {9, 5, "09", "05", " am"},   {10, 0, "10", "00", " am"},
        {11, 59, "11", "59", " am"}, {12, 30, "12", "30", " pm"}, {13, 0, "01", "00", " pm"},
        {21, 10, "09", "10", " pm"}, {23, 59, "11", "59", " pm"},
    };
    for (const Case& c : cases) {
        // With 59 seconds on the clock the minute must not round up: 23:59:59 stays 11:59 pm.
        DateStamp stamp = DateStampOf({1994, 7, 4, c.hour, c.minute, 59});
        EXPECT_EQ(stamp.HourText, c.hour_text) << c.hour;
        EXPECT_EQ(stamp.MinuteText, c.minute_text) << c.hour;
        EXPECT_EQ(stamp.DayHalfSuffix, c.suffix) << c.hour;
    }
}

// The width holds because the parts are fixed: two-digit days, hours and minutes, a four-digit
// year and three-letter names. The loop checks that no month's name changes it.
TEST(DateLineText, IsThirtyCharacters) {
    EXPECT_EQ(DateLineText(DateStampOf({1994, 7, 4, 15, 7, 0})), "on Mon Jul 04,1994 at 03:07 pm");
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(DateLineText(DateStampOf({2026, month, 1})).size(), 30u) << month;
    }
}

}  // namespace
}  // namespace marfin::report
