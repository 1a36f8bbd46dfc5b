// A terminal screen as a grid of Unicode cells, each a single-width character in a
// foreground and a background colour given as RGB, and the writer that brings the
// terminal from what it shows to a new grid sending only the cells that changed.
// The text console's own writer (screenwriter.hpp) works the same way on PC cells.
#pragma once

#include <string>
#include <vector>

#include "platform/presentation/terminal/palette.hpp"

namespace platform {

struct Cell {
    char32_t ch = U' ';
    Rgb fg{0, 0, 0};
    Rgb bg{0, 0, 0};
    friend bool operator==(const Cell&, const Cell&) = default;
};

class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height) { resize(width, height); }

    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        cells_.assign(static_cast<std::size_t>(width * height), Cell{});
    }
    int width() const { return width_; }
    int height() const { return height_; }
    // Column and row count from 0.
    Cell& at(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    const Cell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }

    friend bool operator==(const CellGrid&, const CellGrid&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
};

class CellWriter {
public:
    explicit CellWriter(ColourDepth depth) : depth_(depth) {}

    // What the terminal shows is unknown: the next update draws every cell.
    void invalidate();

    // Appends to `out` the bytes that make the terminal show `grid` at its top left,
    // with the cursor hidden. Nothing when it shows it already.
    void update(const CellGrid& grid, std::string& out);

private:
    void moveTo(int x, int y, const CellGrid& grid, std::string& out);
    void putCell(int x, int y, const CellGrid& grid, std::string& out);
    void setColours(const Cell& cell, std::string& out);
    bool sameColours(const Cell& a) const { return coloursKnown_ && a.fg == fg_ && a.bg == bg_; }

    ColourDepth depth_;
    CellGrid shown_;
    bool valid_ = false;
    bool coloursKnown_ = false;
    Rgb fg_{}, bg_{};
    int x_ = -1;  // the terminal's cursor, from 0; -1 unknown; x_ == width a pending wrap
    int y_ = -1;
    bool cursorHidden_ = false;
};

// The SGR parameters that show `rgb` as foreground or background in `depth`: itself in
// 24-bit colour, else the nearest xterm colour or the nearest PC text colour.
std::string sgrRgb(ColourDepth depth, Rgb rgb, bool background);

}  // namespace platform
