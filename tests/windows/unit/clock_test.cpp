// The Windows host's calendar: the date of a moment in UTC, worked out by hand there,
// agrees with the C run-time's own over four centuries, both sides of 1970.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/host/hostclock.hpp"

namespace {

TEST(UtcDate, AgreesWithTheRunTimeEveryFewDays) {
    // Steps of a prime number of seconds land on every time of day and every weekday.
    constexpr std::int64_t Step = 3 * 86400 + 7919;
    for (std::int64_t seconds = 0; seconds < 32'503'680'000; seconds += Step) {  // up to 3000
        platform::host::CalendarDate date;
        ASSERT_TRUE(platform::host::utcDateOf(seconds, date));
        const __time64_t moment = seconds;
        std::tm parts{};
        ASSERT_EQ(::_gmtime64_s(&parts, &moment), 0);
        ASSERT_EQ(date.year, parts.tm_year + 1900) << seconds;
        ASSERT_EQ(date.month, parts.tm_mon + 1) << seconds;
        ASSERT_EQ(date.day, parts.tm_mday) << seconds;
        ASSERT_EQ(date.weekday, parts.tm_wday) << seconds;
    }
}

// Before 1970, which the run-time does not reach: days counted back from known dates.
TEST(UtcDate, CountsBackBefore1970) {
    struct Case {
        std::int64_t seconds;
        int year, month, day, weekday;
    };
    const Case cases[] = {
        {-1, 1969, 12, 31, 3},
        {-86400, 1969, 12, 31, 3},
        {-86401, 1969, 12, 30, 2},
        {-2'208'988'800, 1900, 1, 1, 1},      // a Monday; 1900 was no leap year
        {-11'644'473'600, 1601, 1, 1, 1},     // the start of Windows' own count
        {-62'135'596'800, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        platform::host::CalendarDate date;
        ASSERT_TRUE(platform::host::utcDateOf(c.seconds, date)) << c.seconds;
        EXPECT_EQ(date.year, c.year) << c.seconds;
        EXPECT_EQ(date.month, c.month) << c.seconds;
        EXPECT_EQ(date.day, c.day) << c.seconds;
        EXPECT_EQ(date.weekday, c.weekday) << c.seconds;
    }
    platform::host::CalendarDate date;
    EXPECT_FALSE(platform::host::utcDateOf(-62'135'596'801, date)) << "no year 0";
}

}  // namespace
