// The system clock as the run reads it: local time (TZ honoured), its date and its time of
// day taken from one reading, so that every text made from them tells the same moment.
#pragma once

#include <chrono>

namespace marfin::platform {

struct ClockReading {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;

    // The reading's day of the calendar (not a real one when the fields are no date).
    std::chrono::year_month_day Date() const {
        return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
               std::chrono::day{static_cast<unsigned>(day)};
    }
};

ClockReading ReadClock();

}  // namespace marfin::platform
