// A Windows program gets one command line, which its C run-time splits into
// arguments. This builds the line that splits back into exactly the program path and
// its one argument, by the rules of the Microsoft C run-time (CommandLineToArgvW too).
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// The argument as the run-time reads it back: as it is when it holds no blank, tab,
// line end or quote (and is not empty); else in quotes, with the backslashes before a
// quote (or before the closing one) doubled and each quote escaped.
std::string quotedArgument(std::string_view argument);

// The whole line: the program path in plain quotes (the run-time reads the first
// word without escapes, and a path cannot hold a quote), then the argument if any.
std::string commandLineFor(std::string_view program, const std::string* argument);

}  // namespace platform::host
