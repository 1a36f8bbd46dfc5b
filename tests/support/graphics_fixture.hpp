// A mode 13h screen for the graphics presentation tests: a palette of 256 distinct
// colours, a frame that uses every one of them in a pattern whose rows differ (so a
// picture cut or shifted by a row shows), and an optional line of text.
#pragma once

#include <string_view>

#include "platform/presentation/terminal/graphicsimage.hpp"

namespace fixture {

struct GraphicsScreen {
    platform::GraphicsPalette palette{};
    std::array<std::uint8_t, platform::GraphicsImage::Width * platform::GraphicsImage::Height> pixels{};
    platform::GraphicsText text{};

    GraphicsScreen() {
        for (int i = 0; i < 256; ++i)
            palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                    static_cast<std::uint8_t>((i * 37) & 255)};
        for (int y = 0; y < platform::GraphicsImage::Height; ++y)
            for (int x = 0; x < platform::GraphicsImage::Width; ++x)
                pixels[static_cast<std::size_t>(y * platform::GraphicsImage::Width + x)] =
                    static_cast<std::uint8_t>((x / 3 + y * 11 + (x * y) % 7) & 255);
    }

    // One colour everywhere.
    void fill(std::uint8_t colour) { pixels.fill(colour); }

    // Text cells (column and row from 0) as the video BIOS records them.
    void write(int col, int row, std::string_view s, std::uint8_t colour) {
        for (const char c : s) {
            auto& cell = text[static_cast<std::size_t>(row * platform::GraphicsColumns + col++)];
            cell.ch = static_cast<std::uint8_t>(c);
            cell.colour = colour;
            cell.drawn = true;
        }
    }

    platform::GraphicsImage image() const { return {pixels.data(), &palette, &text}; }
};

}  // namespace fixture
