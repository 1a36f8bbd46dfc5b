// DOS environment services: the current date, the current directory and the first
// command-line argument.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct DosDate {
    int year;
    int month;      // 1..12
    int day;        // 1..31
    int dayOfWeek;  // 0 = Sunday .. 6 = Saturday
    bool operator==(const DosDate&) const = default;
};

// The host's local date, or the UTC date of SOURCE_DATE_EPOCH when that is set.
DosDate currentDate();
// What is wrong with SOURCE_DATE_EPOCH, for a message; empty when it is unset or a
// count of seconds from 1970-01-01 to 9999-12-31 (UTC), four-digit years.
std::string sourceDateEpochProblem();

// The host's absolute current directory as DOS text (a character that code page 437
// lacks shows as '?'), cut at 255 characters. One that cannot be listed ends the
// program with runtime error 5, one that was removed with 3.
std::string currentDirectory();

// Keeps the program's arguments; firstArgument gives the first run of characters above
// the blank in the command line they form (empty when there is none).
void setCommandLine(int argc, const char* const* argv);
std::string firstArgument();

}  // namespace platform
