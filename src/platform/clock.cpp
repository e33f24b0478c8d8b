// Local date and time from the C library.
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace marfin::platform {

namespace {

std::tm Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

std::string DateOf(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return text;
}

std::string TimeOf(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace

std::string SystemDate() { return DateOf(Now()); }
std::string SystemTime() { return TimeOf(Now()); }

ClockReading ReadClock() {
    std::tm t = Now();
    return {DateOf(t), TimeOf(t)};
}

}  // namespace marfin::platform
