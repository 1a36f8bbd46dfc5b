// A mode 13h screen as Unicode block symbols for terminals that cannot draw pixels:
// libchafa chooses a symbol and two colours for each cell, and the text of the 8 x 8
// cells is put in as real characters so that it can be read (and copied) as text.
#pragma once

#include <algorithm>
#include <array>
#include <memory>

#include "platform/presentation/pictures/cellwriter.hpp"
#include "platform/presentation/terminal/graphicsimage.hpp"

namespace platform {

// A block of the frame's 8 x 8 cells (the text cells' size), columns left..right and
// rows top..bottom from 0; empty while nothing was added.
struct GlyphArea {
    int left = GraphicsColumns, right = -1, top = GraphicsRows, bottom = -1;
    bool empty() const { return right < 0; }
    int columns() const { return right - left + 1; }
    int rows() const { return bottom - top + 1; }
    void add(int c, int r) {
        left = std::min(left, c), right = std::max(right, c);
        top = std::min(top, r), bottom = std::max(bottom, r);
    }
};

// The terminal cells that one 8 x 8 cell of the frame covers.
struct CellSpan {
    int wide = 2;
    int high = 1;
};

class SymbolPicture {
public:
    explicit SymbolPicture(ColourDepth depth);
    ~SymbolPicture();
    SymbolPicture(const SymbolPicture&) = delete;
    SymbolPicture& operator=(const SymbolPicture&) = delete;

    // The whole multiple of 80 x 25 cells that a window of `cols` x `rows` holds (at
    // least 1): the picture keeps the screen's proportions, drawn at the top left.
    static int cellScaleFor(int cols, int rows);

    // Draws `image` into `grid`, which is resized to 80 x 25 times `cellScale` cells.
    // Only the cells whose pixels or text changed since the last call are worked out
    // again; the rest of `grid` must be as that call left it.
    void render(const GraphicsImage& image, int cellScale, CellGrid& grid);
    // The next render works out every cell.
    void forget() { known_ = false; }

private:
    struct Canvas;
    Canvas& canvasFor(int cols, int rows);
    // The cells of the frame to draw again: those without text whose pixels changed, or
    // that held text before; all of them when `whole`.
    GlyphArea changedArea(const GraphicsImage& image, const GraphicsText& text, bool whole) const;
    void remember(const GraphicsImage& image, const GraphicsText& text, int cellScale);
    // libchafa's symbols for `area`, into its cells of `grid`.
    void drawSymbols(const GraphicsImage& image, const GlyphArea& area, CellSpan span, CellGrid& grid);

    ColourDepth depth_;
    std::unique_ptr<Canvas> canvas_;
    std::array<std::uint8_t, FrameBytes> lastPixels_{};
    GraphicsText lastText_{};
    int lastScale_ = 0;
    bool known_ = false;
};

}  // namespace platform
