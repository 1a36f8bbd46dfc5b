// What the terminal presentation shows of a mode 13h screen: the 320 x 200 frame of
// palette indices, the palette as 8-bit RGB, and the text the video BIOS drew into the
// 40 x 25 cells (so that a presentation without pixels can show it as characters). The
// encoders take this view and nothing else, so they are tested with plain arrays.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/rgb.hpp"
#include "platform/pc/vga.hpp"

namespace platform {

using GraphicsPalette = std::array<Rgb, 256>;

struct GraphicsImage {
    static constexpr int Width = FrameWidth;
    static constexpr int Height = FrameHeight;
    const std::uint8_t* pixels = nullptr;  // Width * Height, row by row
    const GraphicsPalette* palette = nullptr;
    const GraphicsText* text = nullptr;    // may be null: no text cells

    std::uint8_t at(int x, int y) const { return pixels[y * Width + x]; }
};

}  // namespace platform
