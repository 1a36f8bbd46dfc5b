// The least CPU a browse key's block-symbols picture could take: libchafa on one thread
// drawing each key's whole new frame, as the program draws its pictures, into a canvas
// the size of the terminal's cell area, and the cells read back. Its options are the
// program's: block, space and solid symbols, the canvas mode the terminal's TERM and
// COLORTERM give (16 colours, 240 or true colour), RGB colour space, preprocessing and
// dithering off, and the frame scaled up nearest neighbour to the canvas's pixels (8 x 8
// a cell) first. Counted: the CPU time (user + system) of the process over the frames,
// the drawing and reading back only (no start, no file reading), per frame.
//
//   symbols-floor TERM COLORTERM COLUMNS ROWS FRAME...   # COLORTERM may be ""
//
// COLUMNS and ROWS: the canvas's cells, a multiple of 80 x 25. The first frame is what
// the terminal shows at the start; each frame that differs from the one before it is
// drawn (ROUNDS times over, 5 unless set, so that the clock's steps count less). Prints
// the mean CPU milliseconds a frame, how many frames were drawn a round, and the
// threads libchafa used.
#include <chafa.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/vga.hpp"
#include "platform/presentation/terminal/palette.hpp"

namespace {

constexpr int W = 320, H = 200, Cell = 8;
using Frame = std::vector<std::uint8_t>;

Frame readFrame(const char* path) {
    std::ifstream in(path, std::ios::binary);
    Frame frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (frame.size() != static_cast<std::size_t>(W * H)) {
        std::fprintf(stderr, "symbols-floor: %s is not a 320 x 200 frame\n", path);
        std::exit(1);
    }
    return frame;
}

ChafaCanvasMode canvasMode(platform::ColourDepth depth) {
    switch (depth) {
        case platform::ColourDepth::TrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
        case platform::ColourDepth::Indexed256: return CHAFA_CANVAS_MODE_INDEXED_240;
        case platform::ColourDepth::Basic16: break;
    }
    return CHAFA_CANVAS_MODE_INDEXED_16;
}

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](timeval t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: symbols-floor TERM COLORTERM COLUMNS ROWS FRAME...\n");
        return 2;
    }
    const int cols = std::atoi(argv[3]), rows = std::atoi(argv[4]);
    if (cols < 80 || rows < 25 || cols % 80 != 0 || rows % 25 != 0 || cols / 80 != rows / 25) {
        std::fprintf(stderr, "symbols-floor: the canvas is a multiple of 80 x 25 cells\n");
        return 2;
    }
    const char* roundsSet = std::getenv("ROUNDS");
    const int rounds = roundsSet && std::atoi(roundsSet) > 0 ? std::atoi(roundsSet) : 5;

    std::vector<Frame> frames;
    Frame shown = readFrame(argv[5]);
    for (int i = 6; i < argc; ++i) {
        Frame frame = readFrame(argv[i]);
        if (frame == shown) continue;
        frames.push_back(frame);
        shown = std::move(frame);
    }
    if (frames.empty()) {
        std::fprintf(stderr, "symbols-floor: no frame differs from the one before it\n");
        return 1;
    }

    chafa_set_n_threads(1);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols,
                                 static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_canvas_mode(config,
                                        canvasMode(platform::colourDepthFor(argv[1], *argv[2] ? argv[2] : nullptr)));
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaCanvas* canvas = chafa_canvas_new(config);

    // Each frame pixel becomes sx x sy canvas pixels.
    const int width = cols * Cell, height = rows * Cell, sx = width / W, sy = height / H;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    volatile gunichar sink = 0;  // what was read back, so that the reading is not left out
    const double start = cpuMilliseconds();
    for (int round = 0; round < rounds; ++round) {
        for (const Frame& frame : frames) {
            std::uint8_t* out = rgb.data();
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < W; ++x) {
                    const platform::Rgb c = platform::VgaDefaultPalette[frame[static_cast<std::size_t>((y / sy) * W + x)]];
                    for (int i = 0; i < sx; ++i) *out++ = c.r, *out++ = c.g, *out++ = c.b;
                }
            }
            chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), width, height, width * 3);
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < cols; ++x) {
                    gint fg = 0, bg = 0;
                    chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
                    sink = sink ^ chafa_canvas_get_char_at(canvas, x, y) ^ static_cast<gunichar>(fg ^ bg);
                }
            }
        }
    }
    const double spent = cpuMilliseconds() - start;
    const int threads = chafa_get_n_actual_threads();
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    std::printf("%.3f %zu %d\n", spent / static_cast<double>(rounds * frames.size()), frames.size(), threads);
    return 0;
}
