// A mode 13h screen as Unicode block symbols for terminals that cannot draw pixels:
// libchafa chooses a symbol and two colours for each cell, and the text of the 8 x 8
// cells is put in as real characters so that it can be read (and copied) as text.
#pragma once

#include <array>
#include <memory>

#include "platform/presentation/pictures/cellwriter.hpp"
#include "platform/presentation/terminal/graphicsimage.hpp"

namespace platform {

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

    ColourDepth depth_;
    std::unique_ptr<Canvas> canvas_;
    std::array<std::uint8_t, FrameBytes> lastPixels_{};
    GraphicsText lastText_{};
    int lastScale_ = 0;
    bool known_ = false;
};

}  // namespace platform
