// The host's calendar: today's date where the user is, and the date of a moment
// counted in seconds from 1970 in UTC.
#pragma once

#include <cstdint>

namespace platform::host {

struct CalendarDate {
    int year = 0;
    int month = 0;    // 1..12
    int day = 0;      // 1..31
    int weekday = 0;  // 0 Sunday .. 6 Saturday
};

// False when the host cannot tell.
bool localToday(CalendarDate& date);
bool utcDateOf(std::int64_t seconds, CalendarDate& date);

}  // namespace platform::host
