// Pixel-exact pictures of a mode 13h frame in the kitty graphics protocol: an 8-bit
// palette PNG (plain RGB where deflating fails), scaled by whole pixels; a change as a
// PNG of the changed area.
#pragma once

#include <cstdint>
#include <string>

#include "platform/presentation/pictures/pixelscale.hpp"
#include "platform/presentation/terminal/graphicsimage.hpp"

namespace platform {

// Appends the kitty command that transmits the frame at `scale` (1 to MaxPixelScale)
// as image `id` (replacing an earlier image of that id, and with it its placement) and
// shows it at the cursor without moving the cursor; the terminal is asked not to answer.
void appendKittyImage(const GraphicsImage& image, int scale, std::uint32_t id, std::string& out);

// A rectangle of the frame, in frame pixels.
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Appends the kitty command that replaces the pixels of `area` (within the frame) in
// image `id`, sent earlier by appendKittyImage at the same scale, by the frame's; a
// terminal that edits frames (the graphics probe asks) shows the change where it shows
// the image. False when the picture could not be made, and then nothing is appended.
bool appendKittyPatch(const GraphicsImage& image, int scale, std::uint32_t id, const PixelArea& area,
                      std::string& out);

// Appends the kitty command that removes image `id` from the screen and frees it.
void appendKittyDelete(std::uint32_t id, std::string& out);

}  // namespace platform
