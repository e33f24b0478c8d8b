// The system clock as the DOS services give it: local time (TZ honoured) as the texts
// mm-dd-yyyy and hh:mm:ss on the 24-hour clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marfin::platform {

std::string SystemDate();
std::string SystemTime();

// The days from 1 January 1970 to a date written mm-dd-yyyy, or nothing when the text is
// no such date.
std::optional<long> DaysSinceEpoch(std::string_view date);

}  // namespace marfin::platform
