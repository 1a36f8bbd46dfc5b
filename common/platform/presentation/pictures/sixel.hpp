// Pixel-exact sixel pictures (DEC's format, the palette entries as colour registers) of
// a mode 13h frame, scaled by whole pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/presentation/pictures/pixelscale.hpp"
#include "platform/presentation/terminal/graphicsimage.hpp"

namespace platform {

// Appends a sixel picture of the frame, `scale` terminal pixels per frame pixel (1 to
// MaxPixelScale), drawn at the cursor. Only the palette entries the frame uses are
// defined.
void appendSixel(const GraphicsImage& image, int scale, std::string& out);

// A part of the scaled frame: frame columns `left` up to `right` and terminal pixel
// rows `first` up to `end` (counted from the frame's top), neither end included.
struct SixelArea {
    int left = 0, right = 0, first = 0, end = 0;
};

// Appends a sixel picture of `area` of the scaled frame, drawn at the cursor, painting
// the pixels whose colour differs from `shown` (a frame of the same size, as the
// terminal shows it there; null: every pixel), and unchanged ones near them again in
// their own colours where that is shorter. The others keep what the terminal shows,
// since a sixel picture leaves the pixels it sets no bit for.
void appendSixelChanges(const GraphicsImage& image, const std::uint8_t* shown, int scale, SixelArea area,
                        std::string& out);

}  // namespace platform
