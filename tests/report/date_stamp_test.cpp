// The date stamp: true weekdays and four-digit years, and the 12-hour clock.
#include "report/date_stamp.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace marfin::report {
namespace {

TEST(DateStep, GivesTheTrueWeekdayAndTheFullYear) {
    struct Case {
        const char* date;
        const char* weekday;
        const char* year;
    } cases[] = {
        {"07-04-1994", "Mon", "1994"}, {"01-01-1994", "Sat", "1994"}, {"02-28-1994", "Mon", "1994"},
        {"03-01-1994", "Tue", "1994"}, {"12-31-1999", "Fri", "1999"}, {"01-01-2000", "Sat", "2000"},
        {"02-29-2000", "Tue", "2000"}, {"12-23-2026", "Wed", "2026"}, {"01-01-1900", "Mon", "1900"},
        {"03-01-2100", "Mon", "2100"},
    };
    for (const Case& c : cases) {
        DateStamp stamp = DateStep(c.date);
        EXPECT_EQ(stamp.WeekdayName, c.weekday) << c.date;
        EXPECT_EQ(stamp.YearText, c.year) << c.date;
    }
    DateStamp fourth = DateStep("07-04-1994");
    EXPECT_EQ(fourth.MonthText, "07");
    EXPECT_EQ(fourth.DayText, "04");
}

TEST(DateStep, RefusesAnImpossibleClockDate) {
    EXPECT_THROW(DateStep("13-01-2026"), Error);
    EXPECT_THROW(DateStep("02-30-2026"), Error);
}

TEST(TimeStep, UsesTheTwelveHourClock) {
    struct Case {
        const char* time;
        const char* hour;
        const char* suffix;
    } cases[] = {
        {"00:15:00", "12", " am"}, {"09:05:59", "09", " am"}, {"10:00:00", "10", " am"},
        {"11:59:00", "11", " am"}, {"12:30:00", "12", " pm"}, {"13:00:00", "01", " pm"},
        {"21:10:00", "09", " pm"}, {"23:59:00", "11", " pm"},
    };
    for (const Case& c : cases) {
        DateStamp stamp = DateStep("07-04-1994");
        TimeStep(stamp, c.time);
        EXPECT_EQ(stamp.HourText, c.hour) << c.time;
        EXPECT_EQ(stamp.DayHalfSuffix, c.suffix) << c.time;
        EXPECT_EQ(stamp.MinuteText, std::string(c.time).substr(3, 2));
    }
}

TEST(DateText, IsThirtyCharacters) {
    DateStamp stamp = DateStep("07-04-1994");
    TimeStep(stamp, "15:07:00");
    EXPECT_EQ(DateText(stamp), "on Mon Jul 04,1994 at 03:07 pm");
    for (int month = 1; month <= 12; ++month) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d-01-2026", month);
        DateStamp s = DateStep(date);
        TimeStep(s, "00:00:00");
        EXPECT_EQ(DateText(s).size(), 30u) << date;
    }
}

}  // namespace
}  // namespace marfin::report
