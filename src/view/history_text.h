// How the web page and the bulletins write what the history holds: days as the reports'
// date line writes them, dates of the page's prose, and a figure's change from the period
// before.
#pragma once

#include <string>

#include "history/calendar.h"
#include "history/trends.h"

namespace marfin::view {

// "Wed Dec 23".
std::string DayText(history::Date day);
// "Wed Dec 23,2026".
std::string DayAndYearText(history::Date day);

// A day of the month in the web page's prose: "Dec 3".
std::string ProseDay(history::Date day);
// A date in the web page's prose: "Dec 3, 2026".
std::string ProseDate(history::Date day);
// Days from first to last in prose: "Nov 24 to Dec 23, 2026", the year written once, or
// "Dec 28, 2026 to Jan 3, 2027" across the end of a year.
std::string ProseSpan(history::Date first, history::Date last);

// A change as the boxes and tables show it: the difference with its sign ("+72", "-5",
// "0"), and the percent of the previous figure ("+300%"), or "new" for mail after none
// ever before, or nothing when the previous figure was 0. Where the history began inside
// the span before, there is no change to tell: the difference is dash, the percent empty.
struct ChangeText {
    std::string difference;
    std::string percent;
};
ChangeText TextOf(const history::Change& change, std::string_view dash);

// How a comparison's spans are headed in a table of few columns, with to between the
// first and last day: complete, "This week" and "Last week" (or month, their nouns
// capitalised for the bulletins); so far, the days, "Mon-Wed" and "Last Mon-Wed", or
// "Dec 1-3" and "Nov 1-3".
struct SpanHeadings {
    std::string current, previous;
};
SpanHeadings HeadingsOf(const history::Comparison& compared, history::PeriodKind kind,
                        std::string_view to, bool capitals);

}  // namespace marfin::view
