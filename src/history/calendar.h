// The history's dates: days as the reports' date line gives them (local time), weeks from
// Monday to Sunday, calendar months, and the texts the database holds them in
// ("2026-12-23", "2026-12", and a run's moment "2026-12-23 14:05").
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace marfin::history {

using Date = std::chrono::sys_days;

// "2026-12-23" and back; nothing for a text that is not a real date of years 1000-9999.
std::string DateText(Date date);
std::optional<Date> ParseDate(std::string_view text);
// A date written mm-dd-yyyy, as the import log's header has it (any four-digit year).
std::optional<Date> ParseDosDate(std::string_view text);

// "2026-12": the month a date is in, as the folded rows name it.
std::string MonthText(Date date);

// A run's moment, "2026-12-23 14:05" (minute resolution): the text of a reading of the
// clock; and the reading (to the minute) or the date of such a text, or nothing when it is
// not a real date and time of day in that shape.
std::string StampText(const platform::ClockReading& moment);
std::optional<platform::ClockReading> ParseStamp(std::string_view stamp);
std::optional<Date> StampDate(std::string_view stamp);

// A span of whole days, both ends included.
struct Days {
    Date first;
    Date last;
    int Count() const { return static_cast<int>((last - first).count()) + 1; }
    bool Contains(Date day) const { return first <= day && day <= last; }
};

enum class PeriodKind { Week, Month };

// The week (Monday to Sunday) or the calendar month that holds day, and the one before it.
Days PeriodOf(PeriodKind kind, Date day);
Days PeriodBefore(PeriodKind kind, Date day);

// The first day of the month that holds day.
Date MonthStart(Date day);

// A period's figures and what they are set beside, like for like. A period seen on its
// last day is complete, and set beside the whole period before it; seen on an earlier
// day it is so far: its first days up to that day, set beside the same days of the period
// before (Mon to Wed against last Mon to Wed; Dec 1 to 3 against Nov 1 to 3), as many of
// them as that period has (Mar 1 to 30 against Feb 1 to 28).
struct LikeForLike {
    Days current;
    Days previous;
    bool so_far = false;
};
LikeForLike PeriodSoFar(PeriodKind kind, Date day);

// The last period complete on day: the one that holds it when day is its last day, else
// the one before.
Days LastCompletePeriod(PeriodKind kind, Date day);

// The days, as texts, that a range of moments covers: every stamp of the days is >= From
// and < To (the day after the last), so that a range of "runs.stamp" is one index scan.
std::string From(const Days& days);
std::string To(const Days& days);

}  // namespace marfin::history
