#include "platform/presentation/pictures/symbolpicture.hpp"

#if QUORLAN_CHAFA
#include <chafa.h>
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/charset/cp437.hpp"

namespace platform {

namespace {

// The text console's size: the picture covers the same cells.
constexpr int BaseColumns = 80;
constexpr int BaseRows = 25;
const GraphicsTextCell& textAt(const GraphicsText& text, int c, int r) {
    return text[static_cast<std::size_t>(r * GraphicsColumns + c)];
}

#if QUORLAN_CHAFA
// libchafa works on cells of 8 x 8 pixels.
constexpr int ChafaCell = 8;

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

// libchafa (and glib under it) is loaded at the first symbols picture, not at every
// start: most runs never draw one, and linking it cost each start its libraries'
// loading, relocation and constructors.
#define CHAFA_FUNCTIONS(X)                                                                               \
    X(chafa_symbol_map_new) X(chafa_symbol_map_add_by_tags) X(chafa_symbol_map_unref)                    \
    X(chafa_canvas_config_new) X(chafa_canvas_config_set_geometry) X(chafa_canvas_config_set_canvas_mode) \
    X(chafa_canvas_config_set_pixel_mode) X(chafa_canvas_config_set_symbol_map)                          \
    X(chafa_canvas_config_set_color_space) X(chafa_canvas_config_set_preprocessing_enabled)              \
    X(chafa_canvas_config_set_dither_mode) X(chafa_canvas_config_unref) X(chafa_canvas_new)              \
    X(chafa_canvas_unref) X(chafa_canvas_draw_all_pixels) X(chafa_canvas_get_colors_at)                  \
    X(chafa_canvas_get_char_at) X(chafa_set_n_threads)

struct Chafa {
#define CHAFA_POINTER(name) decltype(&::name) name = nullptr;
    CHAFA_FUNCTIONS(CHAFA_POINTER)
#undef CHAFA_POINTER
};

// The library's functions, or null when it cannot be loaded (then the picture is drawn
// with half blocks, two pixels a cell).
const Chafa* chafa() {
    static const Chafa* const loaded = []() -> const Chafa* {
        void* library = ::dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static Chafa functions;
        bool complete = true;
#define CHAFA_LOOKUP(name)                                                          \
    functions.name = reinterpret_cast<decltype(functions.name)>(::dlsym(library, #name)); \
    complete = complete && functions.name != nullptr;
        CHAFA_FUNCTIONS(CHAFA_LOOKUP)
#undef CHAFA_LOOKUP
        if (!complete) return nullptr;
        // A picture of a few thousand cells is drawn faster on one thread than by
        // starting the library's pool (one thread a core) for every key.
        functions.chafa_set_n_threads(1);
        return &functions;
    }();
    return loaded;
}

bool chafaLoaded() { return chafa() != nullptr; }
#else
// Built without libchafa's headers.
bool chafaLoaded() { return false; }
#endif

}  // namespace

#if QUORLAN_CHAFA
// One libchafa canvas, kept while the changed area keeps its size (in the browse mode
// it is the same box key after key).
struct SymbolPicture::Canvas {
    ChafaCanvas* canvas = nullptr;
    int cols = 0, rows = 0;
    std::vector<std::uint8_t> rgb;  // the area's pixels, scaled up to the canvas's
    ~Canvas() {
        if (canvas) chafa()->chafa_canvas_unref(canvas);
    }
};
#else
struct SymbolPicture::Canvas {};
#endif

SymbolPicture::SymbolPicture(ColourDepth depth) : depth_(depth) {}

SymbolPicture::~SymbolPicture() = default;

int SymbolPicture::cellScaleFor(int cols, int rows) { return std::max(1, std::min(cols / BaseColumns, rows / BaseRows)); }

#if QUORLAN_CHAFA
SymbolPicture::Canvas& SymbolPicture::canvasFor(int cols, int rows) {
    if (canvas_ && canvas_->cols == cols && canvas_->rows == rows) return *canvas_;
    const Chafa& lib = *chafa();
    canvas_ = std::make_unique<Canvas>();
    ChafaSymbolMap* symbols = lib.chafa_symbol_map_new();
    lib.chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE |
                                                                        CHAFA_SYMBOL_TAG_SOLID));
    ChafaCanvasConfig* config = lib.chafa_canvas_config_new();
    lib.chafa_canvas_config_set_geometry(config, cols, rows);
    lib.chafa_canvas_config_set_canvas_mode(config, canvasModeFor(depth_));
    lib.chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    lib.chafa_canvas_config_set_symbol_map(config, symbols);
    lib.chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    // The frame is already sharp and paletted: nothing to smooth, enhance or dither,
    // which also makes each cell depend on its own pixels only.
    lib.chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    lib.chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    canvas_->canvas = lib.chafa_canvas_new(config);
    lib.chafa_canvas_config_unref(config);
    lib.chafa_symbol_map_unref(symbols);
    canvas_->cols = cols;
    canvas_->rows = rows;
    canvas_->rgb.assign(static_cast<std::size_t>(cols * ChafaCell * rows * ChafaCell * 3), 0);
    return *canvas_;
}
#endif

// Cells with text now are left out: they are drawn as characters anyway.
GlyphArea SymbolPicture::changedArea(const GraphicsImage& image, const GraphicsText& text, bool whole) const {
    GlyphArea area;
    for (int r = 0; r < GraphicsRows; ++r) {
        for (int c = 0; c < GraphicsColumns; ++c) {
            if (textAt(text, c, r).drawn) continue;
            bool changed = whole || textAt(lastText_, c, r).drawn;
            for (int y = r * GlyphSize; !changed && y < (r + 1) * GlyphSize; ++y) {
                const std::size_t at = static_cast<std::size_t>(y * FrameWidth + c * GlyphSize);
                changed = std::memcmp(&lastPixels_[at], image.pixels + at, GlyphSize) != 0;
            }
            if (changed) area.add(c, r);
        }
    }
    return area;
}

void SymbolPicture::remember(const GraphicsImage& image, const GraphicsText& text, int cellScale) {
    std::memcpy(lastPixels_.data(), image.pixels, lastPixels_.size());
    lastText_ = text;
    lastScale_ = cellScale;
    known_ = true;
}

namespace {

// Without libchafa each cell is an upper half block: its top half's pixel as the
// foreground, its bottom half's as the background.
void drawHalfBlocks(const GraphicsImage& image, const GlyphArea& area, CellSpan span, CellGrid& grid) {
    const GraphicsPalette& palette = *image.palette;
    const int cols = area.columns() * span.wide, rows = area.rows() * span.high;
    for (int y = 0; y < rows; ++y) {
        const int upperY = area.top * GlyphSize + (2 * y * GlyphSize) / (2 * span.high);
        const int lowerY = area.top * GlyphSize + ((2 * y + 1) * GlyphSize) / (2 * span.high);
        for (int x = 0; x < cols; ++x) {
            const int frameX = area.left * GlyphSize + (x * GlyphSize) / span.wide;
            const Rgb upper = palette[image.at(frameX, upperY)], lower = palette[image.at(frameX, lowerY)];
            // A cell of one colour is a blank, as libchafa gives it.
            grid.at(area.left * span.wide + x, area.top * span.high + y) = {upper == lower ? U' ' : U'\u2580', upper, lower};
        }
    }
}

#if QUORLAN_CHAFA
// The area's pixels in `rgb`, each terminal cell's share of the frame scaled up to
// libchafa's 8 x 8 canvas pixels nearest neighbour by whole factors, so that it sees
// the palette colours unmixed.
void scaleForChafa(const GraphicsImage& image, const GlyphArea& area, CellSpan span, std::vector<std::uint8_t>& rgb) {
    const GraphicsPalette& palette = *image.palette;
    const int sx = span.wide * ChafaCell / GlyphSize, sy = span.high * ChafaCell / GlyphSize;
    std::uint8_t* out = rgb.data();
    for (int y = area.top * GlyphSize; y < (area.bottom + 1) * GlyphSize; ++y) {
        std::uint8_t* row = out;
        for (int x = area.left * GlyphSize; x < (area.right + 1) * GlyphSize; ++x) {
            const Rgb c = palette[image.at(x, y)];
            for (int i = 0; i < sx; ++i) {
                *out++ = c.r;
                *out++ = c.g;
                *out++ = c.b;
            }
        }
        const std::size_t rowBytes = static_cast<std::size_t>(out - row);
        for (int i = 1; i < sy; ++i) {
            std::memcpy(out, row, rowBytes);
            out += rowBytes;
        }
    }
}

// The symbols and colours libchafa chose, into the area's cells of `grid`; a colour it
// leaves unset is colour 0.
void readChafaCells(ChafaCanvas* canvas, const GlyphArea& area, CellSpan span, const GraphicsPalette& palette,
                    CellGrid& grid) {
    const Chafa& lib = *chafa();
    const int cols = area.columns() * span.wide, rows = area.rows() * span.high;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            Cell& cell = grid.at(area.left * span.wide + x, area.top * span.high + y);
            gint fg = 0, bg = 0;
            lib.chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
            cell.ch = lib.chafa_canvas_get_char_at(canvas, x, y);
            cell.fg = fg < 0 ? palette[0] : unpacked(fg);
            cell.bg = bg < 0 ? palette[0] : unpacked(bg);
        }
    }
}
#endif

// Text: a run of text cells is written as a run of characters from its first cell
// on, followed by blanks, so words read as words; the blanks are the glyphs'
// background, colour 0.
void putText(const GraphicsText& text, const GraphicsPalette& palette, CellSpan span, CellGrid& grid) {
    const Rgb black = palette[0];
    for (int r = 0; r < GraphicsRows; ++r) {
        for (int c = 0; c < GraphicsColumns;) {
            if (!textAt(text, c, r).drawn) {
                ++c;
                continue;
            }
            int end = c;
            while (end < GraphicsColumns && textAt(text, end, r).drawn) ++end;
            const int length = end - c;
            const int textRow = r * span.high + (span.high - 1) / 2;
            for (int y = r * span.high; y < (r + 1) * span.high; ++y) {
                for (int i = 0; i < length * span.wide; ++i) {
                    Cell& cell = grid.at(c * span.wide + i, y);
                    if (y == textRow && i < length) {
                        const GraphicsTextCell& glyph = textAt(text, c + i, r);
                        cell = {cp437ToUnicode(glyph.ch), palette[glyph.colour], black};
                    } else {
                        cell = {U' ', black, black};
                    }
                }
            }
            c = end;
        }
    }
}

}  // namespace

#if QUORLAN_CHAFA
void SymbolPicture::drawSymbols(const GraphicsImage& image, const GlyphArea& area, CellSpan span, CellGrid& grid) {
    const int cols = area.columns() * span.wide, rows = area.rows() * span.high;
    Canvas& canvas = canvasFor(cols, rows);
    scaleForChafa(image, area, span, canvas.rgb);
    const int width = cols * ChafaCell, height = rows * ChafaCell;
    chafa()->chafa_canvas_draw_all_pixels(canvas.canvas, CHAFA_PIXEL_RGB8, canvas.rgb.data(), width, height, width * 3);
    readChafaCells(canvas.canvas, area, span, *image.palette, grid);
}
#else
// Never called: without libchafa's headers the library is never loaded.
void SymbolPicture::drawSymbols(const GraphicsImage&, const GlyphArea&, CellSpan, CellGrid&) {}
#endif

void SymbolPicture::render(const GraphicsImage& image, int cellScale, CellGrid& grid) {
    cellScale = std::max(cellScale, 1);
    static const GraphicsText noText{};
    const GraphicsText& text = image.text ? *image.text : noText;
    const bool whole = !known_ || lastScale_ != cellScale || grid.width() != BaseColumns * cellScale ||
                       grid.height() != BaseRows * cellScale;
    if (whole) grid.resize(BaseColumns * cellScale, BaseRows * cellScale);
    const GlyphArea changed = changedArea(image, text, whole);
    remember(image, text, cellScale);
    // Each 8 x 8 cell covers 2 x 1 terminal cells, times the scale.
    const CellSpan span{2 * cellScale, cellScale};
    if (!changed.empty() && chafaLoaded()) drawSymbols(image, changed, span, grid);
    else if (!changed.empty()) drawHalfBlocks(image, changed, span, grid);
    putText(text, *image.palette, span, grid);
}

}  // namespace platform
