// Pixel-exact pictures of a mode 13h frame for terminals that draw images: sixel
// (DEC's format, the palette entries as colour registers) and the kitty graphics
// protocol (an 8-bit palette PNG, or deflated RGB where that is smaller). Both scale
// by whole pixels only, so every frame pixel becomes an exact square of scale x scale
// terminal pixels in its own palette colour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/display/graphicsimage.hpp"
#include "platform/display/graphicsprobe.hpp"

namespace platform {

// The largest whole scale at which a frame fits a plausible screen; the encoders never
// draw bigger, whatever scale they are asked for, so a picture's memory stays bounded.
inline constexpr int MaxPixelScale =
    std::min(MaxScreenPixels / GraphicsImage::Width, MaxScreenPixels / GraphicsImage::Height);

// The largest whole scale at which a `width` x `height` picture fits `availableWidth`
// x `availableHeight` pixels, at least 1 (a picture bigger than the window is cut,
// never squeezed) and at most MaxPixelScale.
int wholeScaleToFit(int width, int height, int availableWidth, int availableHeight);

// Appends a sixel picture of the frame, `scale` terminal pixels per frame pixel (1 to
// MaxPixelScale), drawn at the cursor. Only the palette entries the frame uses are
// defined.
void appendSixel(const GraphicsImage& image, int scale, std::string& out);

// Appends a sixel picture of the scaled frame's pixel rows `first` up to `end` (not
// included; both counted from the frame's top in terminal pixels), drawn at the cursor,
// painting only the pixels whose colour differs from `shown` (a frame of the same size,
// as the terminal shows it there; null: every pixel). The others keep what the
// terminal shows, since a sixel picture leaves the pixels it sets no bit for.
void appendSixelChanges(const GraphicsImage& image, const std::uint8_t* shown, int scale, int first, int end,
                        std::string& out);

// Appends the kitty command that transmits the frame at `scale` (1 to MaxPixelScale)
// as image `id` (replacing an earlier image of that id, and with it its placement) and
// shows it at the cursor without moving the cursor; the terminal is asked not to answer.
void appendKittyImage(const GraphicsImage& image, int scale, std::uint32_t id, std::string& out);

// Appends the kitty command that removes image `id` from the screen and frees it.
void appendKittyDelete(std::uint32_t id, std::string& out);

}  // namespace platform
