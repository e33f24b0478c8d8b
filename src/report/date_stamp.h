// The date stamp of the report date line: the date and the time of day of the moment just
// before the reports are written (one reading of the clock), on the 12-hour clock.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace marfin::report {

struct DateStamp {
    std::string WeekdayName;    // "Mon"
    std::string MonthText;      // "07", leading zero kept
    std::string DayText;        // "04"
    std::string YearText;       // "1994", the four digits of the clock's year
    std::string HourText;       // "03", 12-hour clock
    std::string MinuteText;     // "07"
    std::string DayHalfSuffix;  // " am" or " pm"
};

extern const std::array<std::string_view, 12> kMonthNames;  // "Jan" ... "Dec"

// From the system date, mm-dd-yyyy: the date fields and the true weekday of the date.
DateStamp DateStep(std::string_view system_date);

// From the time of day, hh:mm:ss on the 24-hour clock: hour 0 is 12 am, hour 12 is 12 pm.
void TimeStep(DateStamp& stamp, std::string_view time_of_day);

// "on Mon Jul 04,1994 at 03:07 pm": always 30 characters.
std::string DateText(const DateStamp& stamp);

}  // namespace marfin::report
