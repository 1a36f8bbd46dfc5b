// A paletted PNG of the mode 13h frame, for headless snapshots.
#pragma once

#include <string>

#include "platform/pc/vga.hpp"

namespace platform {

// The PNG file bytes of `frame` in `palette`: 320 x 200, 8-bit palette indices.
std::string pngOfFrame(const Frame& frame, const std::array<Rgb, 256>& palette);

}  // namespace platform
