#include "platform/pc/vga.hpp"

#include <algorithm>

#include "platform/pc/vga_font.hpp"

namespace platform {

namespace {

using Dac = std::array<std::array<std::uint8_t, 3>, 256>;

// The default palette of the VGA BIOS: the 16 EGA colours, 16 greys, nine blocks of 24
// hues (high, medium and low intensity, each at high, medium and low saturation) and
// 8 blacks.
constexpr Dac makeDefaultDac() {
    Dac dac{};
    constexpr std::uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) dac[static_cast<std::size_t>(i)] = {ega[i][0], ega[i][1], ega[i][2]};
    constexpr std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) dac[static_cast<std::size_t>(16 + i)] = {greys[i], greys[i], greys[i]};
    // The five levels of each block, from its least to its most of a channel.
    constexpr std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // high intensity
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // low
    };
    for (int block = 0; block < 9; ++block) {
        const auto& l = levels[block];
        // Around the hue circle: blue, magenta, red, yellow, green, cyan, back to blue;
        // one channel moves by one level at each step.
        for (int step = 0; step < 24; ++step) {
            const int phase = step / 4;
            const int k = step % 4;
            std::uint8_t r = 0, g = 0, b = 0;
            switch (phase) {
                case 0: r = l[k], g = l[0], b = l[4]; break;      // blue -> magenta
                case 1: r = l[4], g = l[0], b = l[4 - k]; break;  // magenta -> red
                case 2: r = l[4], g = l[k], b = l[0]; break;      // red -> yellow
                case 3: r = l[4 - k], g = l[4], b = l[0]; break;  // yellow -> green
                case 4: r = l[0], g = l[4], b = l[k]; break;      // green -> cyan
                default: r = l[0], g = l[4 - k], b = l[4]; break; // cyan -> blue
            }
            dac[static_cast<std::size_t>(32 + 24 * block + step)] = {r, g, b};
        }
    }
    return dac;  // 248..255 stay black
}

constexpr std::uint8_t eightBit(std::uint8_t sixBit) { return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63); }

}  // namespace

const Dac VgaDefaultDac = makeDefaultDac();

const std::array<Rgb, 256> VgaDefaultPalette = [] {
    std::array<Rgb, 256> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {eightBit(VgaDefaultDac[i][0]), eightBit(VgaDefaultDac[i][1]), eightBit(VgaDefaultDac[i][2])};
    return palette;
}();

Vga& vga() {
    static Vga instance;
    return instance;
}

void Vga::setMode(int mode) {
    mode_ = mode;
    // Clearing a frame nobody drew into would only touch its pages.
    if (!blank_) {
        frame_.fill(0);
        text_.fill(GraphicsTextCell{});
        blank_ = true;
    }
    ++changes_;
}

void Vga::forgetText(int x, int y, int width, int height) {
    const int firstCol = x / GlyphSize, lastCol = (x + width - 1) / GlyphSize;
    const int firstRow = y / GlyphSize, lastRow = (y + height - 1) / GlyphSize;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = firstCol; col <= lastCol; ++col)
            text_[static_cast<std::size_t>(GraphicsColumns * row + col)].drawn = false;
}

void Vga::setPixel(int x, int y, std::uint8_t colour) {
    blank_ = false;
    if (x < 0 || x >= FrameWidth || y < 0 || y >= FrameHeight) return;
    frame_[static_cast<std::size_t>(FrameWidth * y + x)] = colour;
    forgetText(x, y, 1, 1);
    ++changes_;
}

void Vga::putRow(int x, int y, const std::uint8_t* colours, int count) {
    blank_ = false;
    if (y < 0 || y >= FrameHeight) return;
    int first = std::max(x, 0);
    const int end = std::min(x + count, FrameWidth);
    if (first >= end) return;
    std::copy(colours + (first - x), colours + (end - x), frame_.begin() + FrameWidth * y + first);
    forgetText(first, y, end - first, 1);
    ++changes_;
}

void Vga::fillRect(int x, int y, int width, int height, std::uint8_t colour) {
    blank_ = false;
    const int x0 = std::max(x, 0), x1 = std::min(x + width, FrameWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + height, FrameHeight);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row)
        std::fill(frame_.begin() + FrameWidth * row + x0, frame_.begin() + FrameWidth * row + x1, colour);
    forgetText(x0, y0, x1 - x0, y1 - y0);
    ++changes_;
}

void Vga::drawChar(int col, int row, std::uint8_t ch, std::uint8_t colour) {
    blank_ = false;
    if (col < 1 || col > GraphicsColumns || row < 1 || row > GraphicsRows) return;
    const Glyph8x8& glyph = VgaFont[ch];
    const int x0 = (col - 1) * GlyphSize, y0 = (row - 1) * GlyphSize;
    for (int dy = 0; dy < GlyphSize; ++dy) {
        auto* line = frame_.data() + FrameWidth * (y0 + dy) + x0;
        for (int dx = 0; dx < GlyphSize; ++dx) line[dx] = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) ? colour : 0;
    }
    text_[static_cast<std::size_t>(graphicsCellIndex(col, row))] = {ch, colour, true};
    ++changes_;
}

void Vga::scrollUp() {
    blank_ = false;
    constexpr int RowBytes = FrameWidth * GlyphSize;
    std::copy(frame_.begin() + RowBytes, frame_.end(), frame_.begin());
    std::fill(frame_.end() - RowBytes, frame_.end(), std::uint8_t{0});
    std::copy(text_.begin() + GraphicsColumns, text_.end(), text_.begin());
    std::fill(text_.end() - GraphicsColumns, text_.end(), GraphicsTextCell{});
    ++changes_;
}

}  // namespace platform
