// Date and time steps of the date stamp.
#include "report/date_stamp.h"

#include <chrono>

#include "common/error.h"
#include "common/fixed_field.h"
#include "common/number.h"

namespace marfin::report {

const std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

constexpr std::string_view kWeekdayNames = "SunMonTueWedThuFriSat";

std::string TwoDigits(std::int64_t value) { return (value < 10 ? "0" : "") + DecimalText(value); }

}  // namespace

DateStamp DateStep(std::string_view system_date) {
    DateStamp stamp;
    stamp.MonthText = std::string(Columns(system_date, 0, 2));
    stamp.DayText = std::string(Columns(system_date, 3, 2));
    stamp.YearText = std::string(Columns(system_date, 6, 4));
    using namespace std::chrono;
    year_month_day date{year{static_cast<int>(ParseCount(stamp.YearText))},
                        month{static_cast<unsigned>(ParseCount(stamp.MonthText))},
                        day{static_cast<unsigned>(ParseCount(stamp.DayText))}};
    if (!date.ok() || stamp.YearText.size() != 4) {
        throw Error(Cause("the system clock gives the date", system_date, "not a valid date"));
    }
    unsigned weekday_index = weekday{sys_days{date}}.c_encoding();
    stamp.WeekdayName = std::string(kWeekdayNames.substr(3 * weekday_index, 3));
    return stamp;
}

void TimeStep(DateStamp& stamp, std::string_view time_of_day) {
    std::int64_t hour = ParseCount(Columns(time_of_day, 0, 2));
    stamp.DayHalfSuffix = hour >= 12 ? " pm" : " am";
    std::int64_t twelve_hour = hour % 12 == 0 ? 12 : hour % 12;
    stamp.HourText = TwoDigits(twelve_hour);
    stamp.MinuteText = std::string(Columns(time_of_day, 3, 2));
}

std::string DateText(const DateStamp& stamp) {
    auto month = static_cast<std::size_t>(ParseCount(stamp.MonthText));
    return "on " + stamp.WeekdayName + " " + std::string(kMonthNames.at(month - 1)) + " " +
           stamp.DayText + "," + stamp.YearText + " at " + stamp.HourText + ":" + stamp.MinuteText +
           stamp.DayHalfSuffix;
}

}  // namespace marfin::report
