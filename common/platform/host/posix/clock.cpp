#include <ctime>

#include "platform/host/hostclock.hpp"

namespace platform::host {

namespace {

CalendarDate dateFrom(const std::tm& parts) {
    return CalendarDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday};
}

}  // namespace

bool localToday(CalendarDate& date) {
    const std::time_t seconds = std::time(nullptr);
    std::tm parts{};
    if (::localtime_r(&seconds, &parts) == nullptr) return false;
    date = dateFrom(parts);
    return true;
}

bool utcDateOf(std::int64_t seconds, CalendarDate& date) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (::gmtime_r(&moment, &parts) == nullptr) return false;
    date = dateFrom(parts);
    return true;
}

}  // namespace platform::host
