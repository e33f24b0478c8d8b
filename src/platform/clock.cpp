// Local date and time from the C library.
#include "platform/clock.h"

#include <chrono>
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

}  // namespace

std::string SystemDate() {
    std::tm t = Now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return text;
}

std::optional<long> DaysSinceEpoch(std::string_view date) {
    auto number = [&](std::size_t at, std::size_t n) {
        int value = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (date[i] < '0' || date[i] > '9') return -1;
            value = value * 10 + (date[i] - '0');
        }
        return value;
    };
    if (date.size() != 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
    int month = number(0, 2), day = number(3, 2), year = number(6, 4);
    if (month < 0 || day < 0 || year < 0) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{year},
                                    std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) return std::nullopt;
    return static_cast<long>(std::chrono::sys_days{ymd}.time_since_epoch().count());
}

std::string SystemTime() {
    std::tm t = Now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace marfin::platform
