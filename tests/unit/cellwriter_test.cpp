// A grid of Unicode cells in RGB colours brought to the terminal: after any sequence of
// updates the terminal shows the last grid, an unchanged grid costs nothing, and a
// small change costs a few bytes.
#include <gtest/gtest.h>

#include <random>

#include "platform/charset/cp437.hpp"
#include "platform/presentation/pictures/cellwriter.hpp"
#include "support/vt_screen.hpp"

using platform::Cell;
using platform::CellGrid;
using platform::CellWriter;
using platform::ColourDepth;
using platform::Rgb;

namespace {

std::string utf8(char32_t ch) {
    std::string s;
    platform::appendUtf8(s, ch);
    return s;
}

void expectShows(const vt::Screen& term, const CellGrid& grid) {
    ASSERT_TRUE(term.faults.empty()) << term.faults.front();
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            const Cell& cell = grid.at(x, y);
            const vt::Cell& shown = term.at(x + 1, y + 1);
            ASSERT_EQ(shown.glyph, utf8(cell.ch)) << x << "," << y;
            const auto rgb = [](Rgb c) { return vt::Colour{vt::Colour::Rgb, (c.r << 16) | (c.g << 8) | c.b}; };
            ASSERT_EQ(shown.fg, rgb(cell.fg)) << x << "," << y;
            ASSERT_EQ(shown.bg, rgb(cell.bg)) << x << "," << y;
        }
    }
}

// A picture-like grid: blocks of symbols in a few colours, changed in patches.
CellGrid randomGrid(std::mt19937& random, int width, int height, const CellGrid* from = nullptr) {
    static const char32_t Symbols[] = {U' ', U'▀', U'▄', U'█', U'▌', U'▐', U'A', U'é'};
    static const Rgb Colours[] = {{0, 0, 0}, {0, 0, 170}, {255, 255, 85}, {36, 109, 0}, {252, 252, 252}};
    CellGrid grid = from ? *from : CellGrid(width, height);
    const int patches = from ? 3 : width * height;
    for (int p = 0; p < patches; ++p) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(width));
        const int y = static_cast<int>(random() % static_cast<unsigned>(height));
        const int length = from ? static_cast<int>(random() % 12) + 1 : 1;
        for (int i = 0; i < length && x + i < width; ++i)
            grid.at(x + i, y) = {Symbols[random() % 8], Colours[random() % 5], Colours[random() % 5]};
    }
    return grid;
}

TEST(CellWriter, TerminalShowsTheLatestGrid) {
    for (const auto& [width, height] : {std::pair{80, 25}, std::pair{160, 50}}) {
        std::mt19937 random(7);
        vt::Screen term(width, height);
        CellWriter writer(ColourDepth::TrueColour);
        CellGrid grid = randomGrid(random, width, height);
        std::string out;
        writer.update(grid, out);
        term.feed(out);
        expectShows(term, grid);
        EXPECT_FALSE(term.cursorVisible);
        for (int step = 0; step < 50; ++step) {
            grid = randomGrid(random, width, height, &grid);
            out.clear();
            writer.update(grid, out);
            term.feed(out);
            expectShows(term, grid);
        }
    }
}

TEST(CellWriter, SendsOnlyWhatChanged) {
    vt::Screen term(80, 25);
    CellWriter writer(ColourDepth::TrueColour);
    CellGrid grid(80, 25);
    std::string out;
    writer.update(grid, out);
    term.feed(out);

    out.clear();
    writer.update(grid, out);
    EXPECT_EQ(out, "") << "an unchanged grid is not sent again";

    grid.at(40, 12) = {U'█', {255, 255, 85}, {0, 0, 0}};
    out.clear();
    writer.update(grid, out);
    term.feed(out);
    expectShows(term, grid);
    EXPECT_EQ(term.glyphsWritten, 80 * 25 + 1);
    EXPECT_LT(out.size(), 40u);

    writer.invalidate();  // the terminal was cleared meanwhile
    out.clear();
    writer.update(grid, out);
    EXPECT_GT(out.size(), 80u * 25u);
}

TEST(CellWriter, ColoursInEachDepth) {
    struct Case {
        ColourDepth depth;
        Rgb colour;
        std::string foreground, background;
    } cases[] = {
        {ColourDepth::TrueColour, {36, 109, 0}, "38;2;36;109;0", "48;2;36;109;0"},
        {ColourDepth::Indexed256, {0, 0, 0}, "38;5;16", "48;5;16"},
        {ColourDepth::Indexed256, {255, 255, 85}, "38;5;227", "48;5;227"},
        {ColourDepth::Basic16, {255, 255, 85}, "93", "103"},  // the nearest text colour, yellow
        {ColourDepth::Basic16, {0, 0, 160}, "34", "44"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sgrRgb(c.depth, c.colour, false), c.foreground);
        EXPECT_EQ(platform::sgrRgb(c.depth, c.colour, true), c.background);
    }
}

TEST(CellWriter, ControlCharactersNeverReachTheTerminal) {
    vt::Screen term(80, 25);
    CellWriter writer(ColourDepth::TrueColour);
    CellGrid grid(80, 25);
    grid.at(3, 3).ch = U'\n';
    grid.at(4, 3).ch = U'\x1b';
    grid.at(5, 3).ch = U'\x9b';
    std::string out;
    writer.update(grid, out);
    term.feed(out);
    ASSERT_TRUE(term.faults.empty()) << term.faults.front();
    EXPECT_EQ(term.rowText(4, 4, 6), "   ");
}

}  // namespace
