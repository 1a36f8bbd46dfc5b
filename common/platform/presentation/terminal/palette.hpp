// The colours of the PC text attributes on a terminal: the VGA text palette, and the
// nearest colours a terminal without 24-bit colour has.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/pc/rgb.hpp"

namespace platform {

// The 16 colours of the VGA text modes, by attribute colour number.
extern const std::array<Rgb, 16> VgaTextPalette;

enum class ColourDepth : std::uint8_t { Basic16, Indexed256, TrueColour };

// What the terminal can show, from TERM and COLORTERM (either may be null).
ColourDepth colourDepthFor(const char* term, const char* colorterm);

// The xterm colour (16..255: the 6 x 6 x 6 cube and the grey ramp) closest to `rgb`.
// Colours 0..15 are left out because users retheme them.
int nearestXterm256(Rgb rgb);

// The PC text colour (0..15) closest to `rgb`.
int nearestTextColour(Rgb rgb);

// The SGR parameters that show PC colour 0..15 as foreground or background
// ("38;2;170;0;0", "38;5;124", "31", "101").
std::string sgrColour(ColourDepth depth, int colour, bool background);

}  // namespace platform
