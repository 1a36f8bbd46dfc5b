// A plain text-cell picture of the mode 13h screen for terminals: each 4 x 8 pixel
// patch becomes one cell of the 80 x 25 text screen, the video BIOS's text as its own
// characters. A stand-in until the terminal draws the frame itself.
#pragma once

#include "platform/console.hpp"

namespace platform {

TextMemory sketchOfGraphicsScreen(const Vga& vga);

}  // namespace platform
