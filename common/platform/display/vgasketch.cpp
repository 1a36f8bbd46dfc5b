#include "platform/display/vgasketch.hpp"

#include <array>

#include "platform/display/palette.hpp"

namespace platform {

namespace {

// The text colour 0..15 nearest to palette entry `index`.
std::uint8_t nearestTextColour(std::uint8_t index) {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Rgb c = VgaDefaultPalette[i];
            int best = 0, bestDistance = 1 << 30;
            for (int k = 0; k < 16; ++k) {
                const Rgb p = VgaTextPalette[static_cast<std::size_t>(k)];
                const int dr = c.r - p.r, dg = c.g - p.g, db = c.b - p.b;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) best = k, bestDistance = d;
            }
            t[i] = static_cast<std::uint8_t>(best);
        }
        return t;
    }();
    return table[index];
}

}  // namespace

TextMemory sketchOfGraphicsScreen(const Vga& vga) {
    constexpr std::uint8_t FullBlock = 0xDB, UpperHalf = 0xDF;
    TextMemory screen{};
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col <= Columns; ++col) {
            const int at = cellOffset(col, row);
            const GraphicsTextCell& text = vga.textAt((col + 1) / 2, row);
            if (text.drawn) {
                // A character takes the left of its two cells.
                screen[static_cast<std::size_t>(at)] = col % 2 == 1 ? text.ch : ' ';
                screen[static_cast<std::size_t>(at) + 1] = nearestTextColour(text.colour);
                continue;
            }
            // The patch's top and bottom halves, by their pixels at (1, 1) and (1, 5).
            const int x = (col - 1) * 4 + 1, y = (row - 1) * 8;
            const std::uint8_t top = nearestTextColour(vga.pixel(x, y + 1));
            const std::uint8_t bottom = nearestTextColour(vga.pixel(x, y + 5));
            std::uint8_t ch = ' ', attr = 0;
            if (top == bottom) {
                ch = top == 0 ? ' ' : FullBlock;
                attr = top;
            } else {
                // Upper half block: top in the foreground, bottom in the background
                // (bright backgrounds fall back to their dark halves).
                ch = UpperHalf;
                attr = static_cast<std::uint8_t>(((bottom & 7) << 4) | top);
            }
            screen[static_cast<std::size_t>(at)] = ch;
            screen[static_cast<std::size_t>(at) + 1] = attr;
        }
    }
    return screen;
}

}  // namespace platform
