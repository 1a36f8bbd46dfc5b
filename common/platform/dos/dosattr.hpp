// The attribute bits of a DOS directory entry.
#pragma once

#include <cstdint>

namespace platform::attr {
inline constexpr std::uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, VolumeId = 0x08;
inline constexpr std::uint8_t Directory = 0x10, Archive = 0x20, AnyFile = 0x3F;
}  // namespace platform::attr
