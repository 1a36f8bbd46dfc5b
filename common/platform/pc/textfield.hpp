// A decimal integer right-aligned in a field, as the console and text files write it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Width 0 (or a width the digits already fill): just the digits.
inline std::string rightAligned(long long value, int width) {
    std::string digits = std::to_string(value);
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

}  // namespace platform
