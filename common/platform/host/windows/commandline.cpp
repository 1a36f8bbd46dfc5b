#include "platform/host/windows/commandline.hpp"

namespace platform::host {

std::string quotedArgument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them: then each is doubled,
        // and one more escapes the quote itself.
        const std::size_t count = c == '"' ? 2 * backslashes + 1 : backslashes;
        quoted.append(count, '\\');
        quoted.push_back(c);
        backslashes = 0;
    }
    // Before the closing quote, backslashes are doubled so that it still closes.
    quoted.append(2 * backslashes, '\\');
    quoted.push_back('"');
    return quoted;
}

std::string commandLineFor(std::string_view program, const std::string* argument) {
    // Appended piece by piece: GCC 12 at -O3 takes "..." + std::string for an
    // overlapping copy (-Wrestrict) and a Release build stops there.
    std::string line = "\"";
    line += program;
    line += '"';
    if (argument != nullptr) {
        line += ' ';
        line += quotedArgument(*argument);
    }
    return line;
}

}  // namespace platform::host
