#include "platform/dos/dosenv.hpp"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/charset/cp437.hpp"
#include "platform/dos/dosview.hpp"
#include "platform/host/hostclock.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/pc/runtime.hpp"

namespace platform {

namespace {

constexpr std::size_t MaxDirectoryLength = 255;

std::string commandLine;

// The seconds of 1970-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: the dates with a
// year of at most four digits.
constexpr long long FirstDateSecond = 0;
constexpr long long LastDateSecond = 253'402'300'799;

// SOURCE_DATE_EPOCH as a count of seconds within those dates; false when it is unset
// or empty, and when it is anything else (the program refuses to start then).
bool sourceDateEpoch(std::time_t& seconds) {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return false;
    if (*text < '0' || *text > '9') return false;  // no sign, no blanks
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < FirstDateSecond || value > LastDateSecond) return false;
    seconds = static_cast<std::time_t>(value);
    return true;
}

}  // namespace

std::string sourceDateEpochProblem() {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    std::time_t seconds = 0;
    if (text == nullptr || *text == '\0' || sourceDateEpoch(seconds)) return {};
    return "SOURCE_DATE_EPOCH must be a count of seconds from " + std::to_string(FirstDateSecond) + " (1970-01-01) to " +
           std::to_string(LastDateSecond) + " (9999-12-31); it is '" + std::string(text) + "'";
}

DosDate currentDate() {
    std::time_t seconds = 0;
    host::CalendarDate date;
    const bool known = sourceDateEpoch(seconds) ? host::utcDateOf(seconds, date) : host::localToday(date);
    if (!known) return DosDate{1980, 1, 1, 2};  // the first day of the DOS calendar
    return DosDate{date.year, date.month, date.day, date.weekday};
}

std::string currentDirectory() {
    // A directory that cannot be listed or no longer exists is no place to work in:
    // the run ends before anything is written.
    if (const int code = dosview::currentDirectoryFailure(); code != 0) runtimeError(code);
    const std::string hostPath = host::currentFolderPath();
    if (hostPath.empty()) return {};
    std::string path = hostToDos(hostPath);
    if (path.size() > MaxDirectoryLength) path.resize(MaxDirectoryLength);
    return path;
}

void setCommandLine(int argc, const char* const* argv) {
    commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine.push_back(' ');
        commandLine += argv[i];
    }
}

std::string firstArgument() {
    auto aboveBlank = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    std::size_t start = 0;
    while (start < commandLine.size() && !aboveBlank(commandLine[start])) ++start;
    std::size_t end = start;
    while (end < commandLine.size() && aboveBlank(commandLine[end])) ++end;
    return commandLine.substr(start, end - start);
}

}  // namespace platform
