// Days, weeks and months counted with the C++ calendar; texts written out digit by digit.
#include "history/calendar.h"

#include <algorithm>
#include <cstdio>

namespace marfin::history {

using namespace std::chrono;

namespace {

// The number in text[at, at + width), or -1 when any of it is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
    // Running past the end of the text counts as a non-digit, so callers need not check the length
    // first. Since a valid field is never negative, -1 cannot be mistaken for a number.
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Where a date text of ten characters holds its four-digit year, its month and its day;
// the two other places hold dashes.
struct DateLayout {
    std::size_t year, month, day;
    int least_year;
};
// The DOS form accepts years from 0, the ISO form from 1000.
constexpr DateLayout kIsoDate{0, 5, 8, 1000}, kDosDate{6, 0, 3, 0};

std::optional<Date> DateIn(std::string_view text, const DateLayout& layout) {
    if (text.size() != 10) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool field = (i >= layout.year && i < layout.year + 4) ||
                     (i >= layout.month && i < layout.month + 2) ||
                     (i >= layout.day && i < layout.day + 2);
        if (!field && text[i] != '-') return std::nullopt;
    }
    int y = Digits(text, layout.year, 4), m = Digits(text, layout.month, 2),
        d = Digits(text, layout.day, 2);
    // This must come before the casts below, which would turn -1 into a huge unsigned number. A
    // year of -1 fails too, as both least years are at least 0.
    if (y < layout.least_year || m < 0 || d < 0) return std::nullopt;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // Refuses fields that are digits but no real day, such as 02-30 or month 13.
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

}  // namespace

std::string DateText(Date date) {
    year_month_day ymd{date};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::optional<Date> ParseDate(std::string_view text) { return DateIn(text, kIsoDate); }

std::optional<Date> ParseDosDate(std::string_view text) { return DateIn(text, kDosDate); }

std::string MonthText(Date date) { return DateText(date).substr(0, 7); }

std::string StampText(const platform::ClockReading& moment) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", moment.year, moment.month,
                  moment.day, moment.hour, moment.minute);
    return text;
}

std::optional<platform::ClockReading> ParseStamp(std::string_view stamp) {
    // The length is tested first, so places 10 and 13 exist when they are read.
    if (stamp.size() != 16 || stamp[10] != ' ' || stamp[13] != ':') return std::nullopt;
    int hour = Digits(stamp, 11, 2), minute = Digits(stamp, 14, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    std::optional<Date> date = ParseDate(stamp.substr(0, 10));
    if (!date) return std::nullopt;
    year_month_day ymd{*date};
    return platform::ClockReading{static_cast<int>(ymd.year()),
                                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                                  static_cast<int>(static_cast<unsigned>(ymd.day())),
                                  hour,
                                  minute,
                                  0};
}

std::optional<Date> StampDate(std::string_view stamp) {
    std::optional<platform::ClockReading> moment = ParseStamp(stamp);
    if (!moment) return std::nullopt;
    // The time of day has been checked too, so a stamp with hour 24 yields no date.
    return sys_days{moment->Date()};
}

Date MonthStart(Date day) {
    year_month_day ymd{day};
    return sys_days{ymd.year() / ymd.month() / 1};
}

Days PeriodOf(PeriodKind kind, Date day) {
    if (kind == PeriodKind::Week) {
        // Weekday subtraction wraps to 0 to 6, so a Sunday goes back six days, not forward one.
        // Wednesday 2026-12-23 goes back two, giving 12-21 to 12-27.
        Date monday = day - (weekday{day} - Monday);
        return {monday, monday + days{6}};
    }
    year_month_day ymd{day};
    return {MonthStart(day), sys_days{ymd.year() / ymd.month() / last}};
}

Days PeriodBefore(PeriodKind kind, Date day) {
    // The day before a period's first day is always in the previous one, whatever the month's
    // length or the year.
    return PeriodOf(kind, PeriodOf(kind, day).first - days{1});
}

LikeForLike PeriodSoFar(PeriodKind kind, Date day) {
    Days whole = PeriodOf(kind, day), before = PeriodBefore(kind, day);
    if (day == whole.last) return {whole, before, false};
    // For March 30 of a common year the offset is 29 days, and February 1 plus 29 is March 2; the
    // min below brings it back to February 28.
    Date same = before.first + (day - whole.first);
    return {{whole.first, day}, {before.first, std::min(same, before.last)}, true};
}

Days LastCompletePeriod(PeriodKind kind, Date day) {
    Days whole = PeriodOf(kind, day);
    return day == whole.last ? whole : PeriodBefore(kind, day);
}

std::string From(const Days& range) { return DateText(range.first); }
// Texts compare in date order because the fields are zero-padded, largest first. For a range
// ending 2026-12-27 this gives "2026-12-28": the stamp "2026-12-27 23:59" sorts before it,
// "2026-12-28 00:00" after it.
std::string To(const Days& range) { return DateText(range.last + days{1}); }

}  // namespace marfin::history
