// The 8 x 8 code page 437 font the video BIOS draws text with in mode 13h. Its sources
// and licences are in vga_font.README.md.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Eight rows from the top; bit 7 of a row is the cell's leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;

extern const std::array<Glyph8x8, 256> VgaFont;

}  // namespace platform
