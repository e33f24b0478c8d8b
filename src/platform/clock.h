// The system clock as the DOS services give it: local time (TZ honoured) as the texts
// mm-dd-yyyy and hh:mm:ss on the 24-hour clock.
#pragma once

#include <string>

namespace marfin::platform {

std::string SystemDate();
std::string SystemTime();

// One reading of the clock: its date and its time of day, of the same moment.
struct ClockReading {
    std::string date;  // mm-dd-yyyy
    std::string time;  // hh:mm:ss
};
ClockReading ReadClock();

}  // namespace marfin::platform
