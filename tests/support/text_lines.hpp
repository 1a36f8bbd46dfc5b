// The lines of a text, each ended by LF, kept exactly as they are (a last line without
// its LF is left out).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    return rows;
}

}  // namespace testing_support
