// Dates through the reports' own date stamp and month names, so that weekday and month
// names are theirs; changes rounded to whole percents.
#include "view/history_text.h"

#include <cmath>
#include <cstdio>

#include "common/number.h"
#include "report/date_stamp.h"

namespace marfin::view {

namespace {

// The calendar types convert only explicitly, so each part is cast to the int that DateStampOf is
// given; month and day pass through unsigned first.
report::DateStamp StampOf(history::Date day) {
    std::chrono::year_month_day ymd{day};
    return report::DateStampOf({static_cast<int>(ymd.year()),
                                static_cast<int>(unsigned{ymd.month()}),
                                static_cast<int>(unsigned{ymd.day()})});
}

// Only a value above 0 gets a plus put before it: 72 gives "+72", while 0 stays bare.
std::string Signed(std::int64_t value) { return (value > 0 ? "+" : "") + DecimalText(value); }

std::string DayText(const report::DateStamp& stamp) {
    return stamp.WeekdayName + " " + stamp.MonthName + " " + stamp.DayText;
}

// "Dec 3".
std::string MonthAndDay(history::Date day) {
    std::chrono::year_month_day ymd{day};
    // Months count from 1 and the name table from 0, hence the minus 1: December, 12, reads entry
    // 11.
    return std::string(report::kMonthNames[static_cast<unsigned>(ymd.month()) - 1]) + " " +
           std::to_string(static_cast<unsigned>(ymd.day()));
}

std::chrono::year YearOf(history::Date day) { return std::chrono::year_month_day{day}.year(); }

}  // namespace

std::string DayText(history::Date day) { return DayText(StampOf(day)); }

std::string DayAndYearText(history::Date day) {
    report::DateStamp stamp = StampOf(day);
    return DayText(stamp) + "," + stamp.YearText;
}

std::string ProseDay(history::Date day) { return MonthAndDay(day); }

std::string ProseDate(history::Date day) {
    return MonthAndDay(day) + ", " + std::to_string(static_cast<int>(YearOf(day)));
}

std::string ProseSpan(history::Date first, history::Date last) {
    // The first day carries its year only when that differs from the last day's, which ProseDate
    // always writes.
    std::string start = YearOf(first) == YearOf(last) ? MonthAndDay(first) : ProseDate(first);
    return start + " to " + ProseDate(last);
}

ChangeText TextOf(const history::Change& change, std::string_view dash) {
    // This test comes first: a previous span only partly covered would give a difference and a
    // percent that mean nothing.
    if (change.previous_partial) return {std::string(dash), ""};
    ChangeText text{Signed(change.Difference()), ""};
    if (std::optional<double> percent = change.Percent()) {
        // Rounding comes before the sign, so a rise of 0.4 percent reads "0%" and not "+0%".
        text.percent = Signed(static_cast<std::int64_t>(std::llround(*percent))) + "%";
    } else if (change.first_mail && change.current > 0) {
        text.percent = "new";
    }
    return text;
}

SpanHeadings HeadingsOf(const history::Comparison& compared, history::PeriodKind kind,
                        std::string_view to, bool capitals) {
    bool week = kind == history::PeriodKind::Week;
    if (!compared.so_far) {
        std::string noun = week ? (capitals ? "Week" : "week") : (capitals ? "Month" : "month");
        return {"This " + noun, "Last " + noun};
    }
    auto days = [&](const history::Days& span) {
        if (week) {
            // Relies on DayText putting a three-letter weekday first: "Wed Dec 23" is cut to
            // "Wed".
            std::string first = DayText(span.first).substr(0, 3);
            return span.first == span.last
                       ? first
                       : first + std::string(to) + DayText(span.last).substr(0, 3);
        }
        // The month is named once, so both ends must lie in the same month: Dec 1 and Dec 3 with
        // "-" give "Dec 1-3".
        std::string first = MonthAndDay(span.first);
        return span.first == span.last ? first
                                       : first + std::string(to) +
                                             std::to_string(static_cast<unsigned>(
                                                 std::chrono::year_month_day{span.last}.day()));
    };
    // Both weeks' spans can read "Mon-Wed", so the previous one needs "Last "; month spans already
    // differ by month name.
    return {days(compared.current), (week ? "Last " : "") + days(compared.previous)};
}

}  // namespace marfin::view
