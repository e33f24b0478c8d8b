// The date stamp of the report date line: the date and the time of day of the moment just
// before the reports are written (one reading of the clock), on the 12-hour clock.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace marfin::report {

struct DateStamp {
    std::string WeekdayName;    // "Mon"
    std::string MonthName;      // "Jul"
    std::string MonthText;      // "07", leading zero kept
    std::string DayText;        // "04"
    std::string YearText;       // "1994", the four digits of the clock's year
    std::string HourText;       // "03", 12-hour clock
    std::string MinuteText;     // "07"
    std::string DayHalfSuffix;  // " am" or " pm"
};

extern const std::array<std::string_view, 12> kMonthNames;  // "Jan" ... "Dec"

// The stamp of a reading of the clock: its date with the date's true weekday, its time of
// day on the 12-hour clock (hour 0 is 12 am, hour 12 is 12 pm). A date that is not one of
// the calendar's, or a year of more than four digits, throws Error.
DateStamp DateStampOf(const platform::ClockReading& now);

// "on Mon Jul 04,1994 at 03:07 pm": always 30 characters.
std::string DateLineText(const DateStamp& stamp);

}  // namespace marfin::report
