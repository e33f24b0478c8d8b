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

// A date in the web page's prose: "Dec 3, 2026".
std::string ProseDate(history::Date day);
// Days from first to last in prose: "Nov 24 to Dec 23, 2026", the year written once, or
// "Dec 28, 2026 to Jan 3, 2027" across the end of a year.
std::string ProseSpan(history::Date first, history::Date last);

// A change as the boxes and tables show it: the difference with its sign ("+72", "-5",
// "0"), and the percent of the previous figure ("+300%"), or "new" when that was 0 and
// there is mail now, or nothing when both were 0.
struct ChangeText {
    std::string difference;
    std::string percent;
};
ChangeText TextOf(const history::Change& change);

}  // namespace marfin::view
