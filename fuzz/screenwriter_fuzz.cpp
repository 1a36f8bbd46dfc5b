// Text screens of any bytes (every character code, every attribute, the cursor
// anywhere), each drawn over the last by the screen writer: what reaches the terminal
// is only glyphs and the sequences the writer means (a model terminal that knows them
// records anything else as a fault), and afterwards the terminal shows exactly the
// screen, every cell's glyph and, in 24-bit colour, its colours, with the cursor in
// place. The first input byte picks the colour depth and the terminal's size; then
// each round is a cursor place (3 bytes) and up to 1334 changed cells (3 bytes each).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/pc/console.hpp"
#include "platform/presentation/terminal/palette.hpp"
#include "platform/presentation/terminal/screenwriter.hpp"
#include "support/vt_screen.hpp"

namespace {

platform::Rgb rgbOf(const vt::Colour& c) {
    return {static_cast<std::uint8_t>(c.value >> 16), static_cast<std::uint8_t>(c.value >> 8),
            static_cast<std::uint8_t>(c.value)};
}

bool same(const platform::Rgb& a, const platform::Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

void expectShows(const vt::Screen& term, const platform::TextMemory& screen, bool trueColour) {
    if (!term.faults.empty()) std::abort();
    for (int row = 1; row <= platform::Rows; ++row) {
        for (int col = 1; col <= platform::Columns; ++col) {
            const int at = platform::cellOffset(col, row);
            const vt::Cell& cell = term.at(col, row);
            if (cell.glyph != platform::cp437ToUtf8(screen[at])) std::abort();
            if (!trueColour) continue;
            if (cell.fg.kind != vt::Colour::Rgb || cell.bg.kind != vt::Colour::Rgb) std::abort();
            if (!same(rgbOf(cell.fg), platform::VgaTextPalette[screen[at + 1] & 15])) std::abort();
            if (!same(rgbOf(cell.bg), platform::VgaTextPalette[screen[at + 1] >> 4])) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    constexpr platform::ColourDepth Depths[] = {platform::ColourDepth::TrueColour, platform::ColourDepth::Indexed256,
                                                platform::ColourDepth::Basic16};
    const platform::ColourDepth depth = Depths[(data[0] & 3) % 3];
    const bool wide = data[0] & 4;
    platform::ScreenWriter writer(depth);
    vt::Screen term(wide ? 132 : 80, wide ? 43 : 25);
    platform::TextMemory screen{};
    std::size_t at = 1;
    while (true) {
        platform::CursorPlace cursor;
        if (at + 3 <= size) {
            cursor = {data[at] % platform::Columns + 1, data[at + 1] % platform::Rows + 1, (data[at + 2] & 1) != 0};
            at += 3;
        }
        // Up to 1334 changed cells a round: an offset into the screen and its new byte.
        for (const std::size_t end = std::min(size, at + 4002); at + 3 <= end; at += 3) {
            const int offset = (data[at] | data[at + 1] << 8) % platform::TextBytes;
            screen[static_cast<std::size_t>(offset)] = data[at + 2];
        }
        std::string out;
        writer.update(screen, cursor, out);
        term.feed(out);
        expectShows(term, screen, depth == platform::ColourDepth::TrueColour);
        if (term.cursorVisible != cursor.visible) std::abort();
        if (cursor.visible && (term.col() != cursor.col || term.row() != cursor.row)) std::abort();
        if (at + 3 > size) break;
    }
    return 0;
}
