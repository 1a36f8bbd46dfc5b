// The VGA adapter in graphics mode 13h: a 320 x 200 frame of palette indices shown in
// the default palette, the video BIOS's text in 40 x 25 cells of 8 x 8 pixels, and the
// vertical retrace (70 per second, waited for through the presentation).
//
// Presentations read the frame, the palette and the text layer; `changes()` grows with
// every change of any of them, so an unchanged picture need not be sent again.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/rgb.hpp"

namespace platform {

inline constexpr int FrameWidth = 320;
inline constexpr int FrameHeight = 200;
inline constexpr int FrameBytes = FrameWidth * FrameHeight;

inline constexpr int TextMode = 3;
inline constexpr int GraphicsMode = 0x13;

// The video BIOS's character cells in mode 13h.
inline constexpr int GlyphSize = 8;
inline constexpr int GraphicsColumns = FrameWidth / GlyphSize;  // 40
inline constexpr int GraphicsRows = FrameHeight / GlyphSize;    // 25

// Pixel (x, y), both from 0, at 320 y + x.
using Frame = std::array<std::uint8_t, FrameBytes>;

// What text output last drew into one 8 x 8 cell. `drawn` is false where no character
// stands (never written, or painted over by pixel writes since).
struct GraphicsTextCell {
    std::uint8_t ch = 0;
    std::uint8_t colour = 0;
    bool drawn = false;
};
// Cell (column, row), both from 1, at 40 (row - 1) + (column - 1).
using GraphicsText = std::array<GraphicsTextCell, GraphicsColumns * GraphicsRows>;
constexpr int graphicsCellIndex(int col, int row) { return GraphicsColumns * (row - 1) + (col - 1); }

// The palette that setting a mode installs, as the DAC's 6-bit values (0..63) and as
// 8-bit colours v * 255 / 63, rounded to nearest. Never changed by the programs.
extern const std::array<std::array<std::uint8_t, 3>, 256> VgaDefaultDac;
extern const std::array<Rgb, 256> VgaDefaultPalette;

class Vga {
public:
    // The current video mode: 3 (text) or 13h.
    int mode() const { return mode_; }
    // Sets a mode as the video BIOS does: the frame is cleared to colour 0 and no text
    // stands in it. Leaving mode 13h leaves nothing of the picture to show.
    void setMode(int mode);

    const Frame& frame() const { return frame_; }
    std::uint8_t pixel(int x, int y) const { return frame_[static_cast<std::size_t>(FrameWidth * y + x)]; }

    // Direct writes into the frame; whatever falls outside it is dropped. A cell whose
    // pixels are written no longer counts as holding a character.
    void setPixel(int x, int y, std::uint8_t colour);
    void putRow(int x, int y, const std::uint8_t* colours, int count);
    void fillRect(int x, int y, int width, int height, std::uint8_t colour);

    // The video BIOS draws character `ch` into cell (col, row), 1-based: the glyph's set
    // pixels in `colour`, the rest of the cell in colour 0. Outside the grid: nothing.
    void drawChar(int col, int row, std::uint8_t ch, std::uint8_t colour);
    // Scrolls the picture and its text up by one character row; the bottom row is cleared.
    void scrollUp();

    const GraphicsText& text() const { return text_; }
    const GraphicsTextCell& textAt(int col, int row) const { return text_[static_cast<std::size_t>(graphicsCellIndex(col, row))]; }

    // Grows by at least one on every change of the mode, the frame or the text layer.
    std::uint64_t changes() const { return changes_; }

private:
    void forgetText(int x, int y, int width, int height);

    Frame frame_{};
    GraphicsText text_{};
    int mode_ = TextMode;
    std::uint64_t changes_ = 0;
    bool blank_ = true;  // the frame and its text as a mode set leaves them
};

// The one VGA adapter of the program.
Vga& vga();

}  // namespace platform
