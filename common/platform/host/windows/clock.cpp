#include <windows.h>

#include "platform/host/hostclock.hpp"

namespace platform::host {

bool localToday(CalendarDate& date) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    date = CalendarDate{now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};
    return true;
}

bool utcDateOf(std::int64_t seconds, CalendarDate& date) {
    // Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
    std::int64_t days = seconds / 86400;
    if (seconds % 86400 < 0) --days;
    const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999) return false;
    date = CalendarDate{static_cast<int>(year), month, day, weekday};
    return true;
}

}  // namespace platform::host
