// An 8-bit-per-channel colour, as terminals and image files take it.
#pragma once

#include <cstdint>

namespace platform {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace platform
