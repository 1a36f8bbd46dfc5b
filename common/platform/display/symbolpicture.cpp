#include "platform/display/symbolpicture.hpp"

#include <chafa.h>

#include <algorithm>
#include <vector>

#include "platform/cp437.hpp"

namespace platform {

namespace {

// The text console's size: the picture covers the same cells.
constexpr int BaseColumns = 80;
constexpr int BaseRows = 25;
// libchafa works on cells of 8 x 8 pixels.
constexpr int ChafaCell = 8;

std::uint32_t packed(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }
Rgb unpacked(gint value) {
    const auto v = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

ChafaCanvasMode canvasModeFor(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::TrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
        // The 16 lowest xterm colours are left out: users retheme them.
        case ColourDepth::Indexed256: return CHAFA_CANVAS_MODE_INDEXED_240;
        case ColourDepth::Basic16: break;
    }
    return CHAFA_CANVAS_MODE_INDEXED_16;
}

}  // namespace

struct SymbolPicture::Canvas {
    ChafaCanvas* canvas = nullptr;
    std::vector<std::uint8_t> rgb;  // the frame scaled up to the canvas's pixels
    int width = 0;                  // in pixels
    int height = 0;
};

SymbolPicture::SymbolPicture(ColourDepth depth) : depth_(depth) {}

SymbolPicture::~SymbolPicture() {
    if (canvas_ && canvas_->canvas) chafa_canvas_unref(canvas_->canvas);
    delete canvas_;
}

int SymbolPicture::cellScaleFor(int cols, int rows) { return std::max(1, std::min(cols / BaseColumns, rows / BaseRows)); }

void SymbolPicture::prepare(int cellScale) {
    if (canvas_ && cellScale_ == cellScale) return;
    if (!canvas_) canvas_ = new Canvas;
    if (canvas_->canvas) chafa_canvas_unref(canvas_->canvas);
    cellScale_ = cellScale;

    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE |
                                                                        CHAFA_SYMBOL_TAG_SOLID));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, BaseColumns * cellScale, BaseRows * cellScale);
    chafa_canvas_config_set_canvas_mode(config, canvasModeFor(depth_));
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    // The frame is already sharp and paletted: nothing to smooth, enhance or dither.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    canvas_->canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);

    canvas_->width = BaseColumns * cellScale * ChafaCell;
    canvas_->height = BaseRows * cellScale * ChafaCell;
    canvas_->rgb.assign(static_cast<std::size_t>(canvas_->width * canvas_->height * 3), 0);
}

void SymbolPicture::render(const GraphicsImage& image, int cellScale, CellGrid& grid) {
    cellScale = std::max(cellScale, 1);
    prepare(cellScale);
    ChafaCanvas* canvas = canvas_->canvas;

    // Nearest neighbour by whole factors (320 x 200 into 640 x 200 per 80 x 25 cells),
    // so libchafa sees the palette colours unmixed.
    const int sx = canvas_->width / GraphicsImage::Width;
    const int sy = canvas_->height / GraphicsImage::Height;
    const GraphicsPalette& palette = *image.palette;
    std::uint8_t* out = canvas_->rgb.data();
    for (int y = 0; y < GraphicsImage::Height; ++y) {
        std::uint8_t* row = out;
        for (int x = 0; x < GraphicsImage::Width; ++x) {
            const Rgb c = palette[image.at(x, y)];
            for (int i = 0; i < sx; ++i) {
                *out++ = c.r;
                *out++ = c.g;
                *out++ = c.b;
            }
        }
        const std::size_t rowBytes = static_cast<std::size_t>(out - row);
        for (int i = 1; i < sy; ++i) {
            std::copy(row, row + rowBytes, out);
            out += rowBytes;
        }
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, canvas_->rgb.data(), canvas_->width, canvas_->height,
                                 canvas_->width * 3);

    // Text: each 8 x 8 cell covers 2 x 1 terminal cells (times the scale). A run of
    // text cells is written as a run of characters from its first cell on, followed
    // by blanks, so words read as words; the blanks are the glyphs' background.
    const int cellsWide = 2 * cellScale, cellsHigh = cellScale;
    const gint black = static_cast<gint>(packed(palette[0]));
    if (image.text) {
        const GraphicsText& text = *image.text;
        auto cellAt = [&](int c, int r) -> const GraphicsTextCell& {
            return text[static_cast<std::size_t>(r * GraphicsColumns + c)];
        };
        for (int r = 0; r < GraphicsRows; ++r) {
            for (int c = 0; c < GraphicsColumns;) {
                if (!cellAt(c, r).drawn) {
                    ++c;
                    continue;
                }
                int end = c;
                while (end < GraphicsColumns && cellAt(end, r).drawn) ++end;
                const int length = end - c;
                const int top = r * cellsHigh, textRow = top + (cellsHigh - 1) / 2;
                for (int y = top; y < top + cellsHigh; ++y) {
                    for (int i = 0; i < length * cellsWide; ++i) {
                        const int x = c * cellsWide + i;
                        if (y == textRow && i < length) {
                            const GraphicsTextCell& cell = cellAt(c + i, r);
                            chafa_canvas_set_char_at(canvas, x, y, cp437ToUnicode(cell.ch));
                            chafa_canvas_set_colors_at(canvas, x, y, static_cast<gint>(packed(palette[cell.colour])), black);
                        } else {
                            chafa_canvas_set_char_at(canvas, x, y, U' ');
                            chafa_canvas_set_colors_at(canvas, x, y, black, black);
                        }
                    }
                }
                c = end;
            }
        }
    }

    grid.resize(BaseColumns * cellScale, BaseRows * cellScale);
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            Cell& cell = grid.at(x, y);
            const gunichar ch = chafa_canvas_get_char_at(canvas, x, y);
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
            cell.ch = ch;
            cell.fg = fg < 0 ? palette[0] : unpacked(fg);
            cell.bg = bg < 0 ? palette[0] : unpacked(bg);
        }
    }
}

}  // namespace platform
