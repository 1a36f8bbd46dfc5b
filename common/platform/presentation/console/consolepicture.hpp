// A mode 13h screen on the console's 80 x 25 cells: each cell covers 4 x 8 pixels and
// shows them as an upper half block, its halves in the console colours nearest to the
// pixels there; the text the video BIOS drew is put in as characters, so names and
// descriptions can be read.
#pragma once

#include "platform/presentation/console/consolecells.hpp"
#include "platform/presentation/terminal/graphicsimage.hpp"

namespace platform {

// Draws `image` into all of `cells`.
void pictureCells(const GraphicsImage& image, ConsoleCells& cells);

}  // namespace platform
