#include "platform/presentation/console/consolepicture.hpp"

#include <array>

#include "platform/charset/cp437.hpp"
#include "platform/presentation/terminal/palette.hpp"

namespace platform {

namespace {

constexpr char16_t UpperHalfBlock = u'\u2580';
constexpr int CellWidth = FrameWidth / Columns;   // 4 pixels
constexpr int CellHeight = FrameHeight / Rows;    // 8 pixels
constexpr int HalfHeight = CellHeight / 2;
// Each 8 x 8 text cell of the video BIOS covers two console cells side by side.
constexpr int CellsPerGlyph = Columns / GraphicsColumns;
static_assert(GraphicsRows == Rows);

using ColourMap = std::array<std::uint8_t, 256>;

ColourMap nearestColours(const GraphicsPalette& palette) {
    ColourMap map{};
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(nearestTextColour(palette[i]));
    return map;
}

// The console colour most of the 4 x 4 pixels from (x, y) show; of colours shown as
// often, the one met first. A thin line the size of a pixel is kept where it is the
// most of its half (the map pictures' units), and blends into its ground elsewhere.
int halfColour(const GraphicsImage& image, const ColourMap& map, int x, int y) {
    std::array<int, 16> counts{};
    int best = -1;
    for (int dy = 0; dy < HalfHeight; ++dy) {
        for (int dx = 0; dx < CellWidth; ++dx) {
            const int colour = map[image.at(x + dx, y + dy)];
            ++counts[static_cast<std::size_t>(colour)];
            if (best < 0 || counts[static_cast<std::size_t>(colour)] > counts[static_cast<std::size_t>(best)]) best = colour;
        }
    }
    return best;
}

}  // namespace

void pictureCells(const GraphicsImage& image, ConsoleCells& cells) {
    const ColourMap map = nearestColours(*image.palette);
    for (int row = 0; row < Rows; ++row) {
        for (int col = 0; col < Columns; ++col) {
            const int upper = halfColour(image, map, col * CellWidth, row * CellHeight);
            const int lower = halfColour(image, map, col * CellWidth, row * CellHeight + HalfHeight);
            // A cell of one colour is a blank in it.
            cells[static_cast<std::size_t>(row * Columns + col)] =
                upper == lower ? ConsoleCell{u' ', consoleColours(upper, upper)}
                               : ConsoleCell{UpperHalfBlock, consoleColours(upper, lower)};
        }
    }
    if (!image.text) return;
    // A run of text cells is written as a run of characters from its first cell on,
    // followed by blanks, so that words read as words; the blanks are the glyphs'
    // background, colour 0.
    const int ground = map[0];
    for (int row = 0; row < Rows; ++row) {
        for (int c = 0; c < GraphicsColumns;) {
            const auto textAt = [&](int col) -> const GraphicsTextCell& {
                return (*image.text)[static_cast<std::size_t>(row * GraphicsColumns + col)];
            };
            if (!textAt(c).drawn) {
                ++c;
                continue;
            }
            int end = c;
            while (end < GraphicsColumns && textAt(end).drawn) ++end;
            ConsoleCell* out = &cells[static_cast<std::size_t>(row * Columns + c * CellsPerGlyph)];
            for (int i = 0; i < (end - c) * CellsPerGlyph; ++i) {
                if (i < end - c) {
                    const GraphicsTextCell& glyph = textAt(c + i);
                    out[i] = {static_cast<char16_t>(cp437ToUnicode(glyph.ch)), consoleColours(map[glyph.colour], ground)};
                } else {
                    out[i] = {u' ', consoleColours(ground, ground)};
                }
            }
            c = end;
        }
    }
}

}  // namespace platform
