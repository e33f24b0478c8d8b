// The history's dates as texts: a run's stamp and a day are real dates of that exact shape
// or nothing, and a day's text reads back as the same day.
#include "history/calendar.h"

#include <gtest/gtest.h>

namespace marfin {
namespace {

TEST(HistoryCalendar, StampsAndDaysOfExactlyTheirShape) {
    struct Case {
        const char* stamp;
        const char* day;  // its date, or nullptr when it is no stamp
    };
    const Case cases[] = {
        {"2026-12-23 14:05", "2026-12-23"},
        {"2028-02-29 00:00", "2028-02-29"},  // a leap day
        {"2000-02-29 23:59", "2000-02-29"},
        {"2100-02-29 10:00", nullptr},  // 2100 is no leap year
        {"2026-04-31 10:00", nullptr},
        {"2026-13-01 10:00", nullptr},
        {"2026-00-10 10:00", nullptr},
        {"2026-12-23 24:00", nullptr},
        {"2026-12-23 14:60", nullptr},
        {"2026-12-23T14:05", nullptr},
        {"2026-12-23 14:05:00", nullptr},
        {"2026-1-23 14:05  ", nullptr},
        {"0999-12-23 14:05", nullptr},
        {"2026-12-2x 14:05", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<history::Date> day = history::StampDate(c.stamp);
        ASSERT_EQ(day.has_value(), c.day != nullptr) << c.stamp;
        if (!day) continue;
        EXPECT_EQ(history::DateText(*day), c.day) << c.stamp;
        EXPECT_EQ(history::ParseDate(c.day), day) << c.stamp;
        EXPECT_EQ(history::MonthText(*day), std::string(c.day).substr(0, 7)) << c.stamp;
    }
}

}  // namespace
}  // namespace marfin
