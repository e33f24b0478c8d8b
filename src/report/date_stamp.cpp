// The date stamp's fields from the clock's reading.
#include "report/date_stamp.h"

#include <chrono>
#include <cstdio>

#include "common/error.h"

namespace marfin::report {

// Turns one clock reading into zero-padded text fields and joins them into the report's date line.
// DateStampOf checks the date before it uses the month as an index into these names.
const std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

constexpr std::string_view kWeekdayNames = "SunMonTueWedThuFriSat";

// value with leading zeros to width digits.
std::string Digits(int value, int width) {
    // Sixteen bytes hold any 32-bit int at the widths used here, which matters because the error
    // text below formats values that failed the check.
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

}  // namespace

DateStamp DateStampOf(const platform::ClockReading& now) {
    std::chrono::year_month_day date = now.Date();
    if (!date.ok() || now.year < 0 || now.year > 9999) {
        throw Error(
            Cause("the system clock gives the date",
                  Digits(now.month, 2) + "-" + Digits(now.day, 2) + "-" + Digits(now.year, 4),
                  "not a valid date"));
    }
    DateStamp stamp;
    // The weekday is worked out from the date, with Sunday as 0. Monday is 1, so its name starts
    // at character 3.
    unsigned weekday_index = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();
    stamp.WeekdayName = std::string(kWeekdayNames.substr(3 * weekday_index, 3));
    stamp.MonthName = std::string(kMonthNames[static_cast<std::size_t>(now.month - 1)]);
    stamp.MonthText = Digits(now.month, 2);
    stamp.DayText = Digits(now.day, 2);
    stamp.YearText = Digits(now.year, 4);
    // Hours 0 and 12 both leave remainder 0 and show as 12; hour 15 shows as 03.
    stamp.HourText = Digits(now.hour % 12 == 0 ? 12 : now.hour % 12, 2);
    stamp.MinuteText = Digits(now.minute, 2);
    stamp.DayHalfSuffix = now.hour >= 12 ? " pm" : " am";
    return stamp;
}

std::string DateLineText(const DateStamp& stamp) {
    return "on " + stamp.WeekdayName + " " + stamp.MonthName + " " + stamp.DayText + "," +
           stamp.YearText + " at " + stamp.HourText + ":" + stamp.MinuteText + stamp.DayHalfSuffix;
}

}  // namespace marfin::report
