// Mode 13h as block symbols: the picture's areas keep their palette colours, the text
// of the 8 x 8 cells comes out as characters that read as words, and the picture
// covers 80 x 25 cells times the largest scale the window holds.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/charset/cp437.hpp"
#include "platform/presentation/pictures/symbolpicture.hpp"
#include "support/graphics_fixture.hpp"

using platform::CellGrid;
using platform::ColourDepth;
using platform::Rgb;
using platform::SymbolPicture;

namespace {

std::string rowText(const CellGrid& grid, int y, int from, int count) {
    std::string s;
    for (int x = from; x < from + count; ++x) platform::appendUtf8(s, grid.at(x, y).ch);
    return s;
}

bool isBlockOrSpace(char32_t ch) { return ch == U' ' || (ch >= 0x2580 && ch <= 0x259F); }

TEST(SymbolPicture, CellScaleKeepsTheScreensShape) {
    struct Case {
        int cols, rows, scale;
    } cases[] = {{80, 25, 1}, {159, 50, 1}, {160, 49, 1}, {160, 50, 2}, {250, 80, 3}, {40, 10, 1}};
    for (const Case& c : cases) EXPECT_EQ(SymbolPicture::cellScaleFor(c.cols, c.rows), c.scale) << c.cols << "x" << c.rows;
}

TEST(SymbolPicture, AreasKeepTheirPaletteColours) {
    // Left half colour 40, right half colour 200, bottom quarter colour 9: cells wholly
    // inside an area show its exact colour; the symbols are blocks.
    fixture::GraphicsScreen screen;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) screen.pixels[static_cast<std::size_t>(y * 320 + x)] = y >= 150 ? 9 : x < 160 ? 40 : 200;
    SymbolPicture picture(ColourDepth::TrueColour);
    CellGrid grid;
    picture.render(screen.image(), 1, grid);
    ASSERT_EQ(grid.width(), 80);
    ASSERT_EQ(grid.height(), 25);
    auto shows = [&](int x, int y, Rgb colour) {
        const platform::Cell& cell = grid.at(x, y);
        if (cell.ch == U' ') return cell.bg == colour;
        if (cell.ch == U'█') return cell.fg == colour;
        return cell.fg == colour && cell.bg == colour;
    };
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            EXPECT_TRUE(isBlockOrSpace(grid.at(x, y).ch)) << x << "," << y;
            const std::uint8_t expected = y >= 19 ? 9 : x < 40 ? 40 : 200;
            if (y == 18) continue;  // the row the border runs through
            EXPECT_TRUE(shows(x, y, screen.palette[expected])) << x << "," << y;
        }
    }
}

TEST(SymbolPicture, TextReadsAsWords) {
    fixture::GraphicsScreen screen;
    screen.write(0, 0, "RIVERS.PUD", 15);
    screen.write(10, 24, "Two rivers meet", 14);
    for (const int scale : {1, 2}) {
        SymbolPicture picture(ColourDepth::TrueColour);
        CellGrid grid;
        picture.render(screen.image(), scale, grid);
        ASSERT_EQ(grid.width(), 80 * scale);
        const int nameRow = (scale - 1) / 2, descriptionRow = 24 * scale + (scale - 1) / 2;
        EXPECT_EQ(rowText(grid, nameRow, 0, 20 * scale), "RIVERS.PUD" + std::string(10 * (2 * scale - 1), ' '));
        EXPECT_EQ(rowText(grid, descriptionRow, 20 * scale, 15), "Two rivers meet");
        EXPECT_EQ(grid.at(0, nameRow).fg, screen.palette[15]);
        EXPECT_EQ(grid.at(20 * scale, descriptionRow).fg, screen.palette[14]);
        // The glyphs' background is colour 0, in the text and in the blanks after it.
        EXPECT_EQ(grid.at(0, nameRow).bg, screen.palette[0]);
        EXPECT_EQ(grid.at(19 * scale, nameRow).bg, screen.palette[0]);
        // The picture goes on right after the text.
        EXPECT_NE(rowText(grid, nameRow, 20 * scale, 20), std::string(20, ' '));
    }
}

TEST(SymbolPicture, RedrawingOnlyWhatChangedGivesTheSamePicture) {
    // Browse-like steps: a box of new pixels, a name recoloured, text taken away by
    // pixels drawn over it and put back elsewhere. Each step drawn on from the last
    // must equal the same screen drawn afresh.
    std::mt19937 random(11);
    fixture::GraphicsScreen screen;
    screen.write(1, 1, "FIRST.PUD", 14);
    screen.write(1, 2, "SECOND.PUD", 15);
    SymbolPicture incremental(ColourDepth::TrueColour);
    CellGrid grid;
    for (int step = 0; step < 12; ++step) {
        const int bx = static_cast<int>(random() % 250), by = static_cast<int>(random() % 150);
        const auto colour = static_cast<std::uint8_t>(random());
        for (int y = by; y < by + 40; ++y)
            for (int x = bx; x < bx + 60; ++x)
                screen.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(colour + (x ^ y) % 3);
        // Text under the new pixels is gone, as the VGA model records it.
        for (int r = by / 8; r <= (by + 39) / 8; ++r)
            for (int c = bx / 8; c <= (bx + 59) / 8; ++c) screen.text[static_cast<std::size_t>(r * 40 + c)].drawn = false;
        screen.write(1, 1 + step % 2, step % 2 ? "SECOND.PUD" : "FIRST.PUD", 14);
        screen.write(1, 2 - step % 2, step % 2 ? "FIRST.PUD" : "SECOND.PUD", 15);
        if (step == 5) screen.write(10, 24, "A description", 14);
        if (step == 8) screen.write(10, 24, "Short", 14), screen.text[static_cast<std::size_t>(24 * 40 + 15)].drawn = false;
        const int scale = step < 10 ? 1 : 2;
        incremental.render(screen.image(), scale, grid);
        SymbolPicture fresh(ColourDepth::TrueColour);
        CellGrid expected;
        fresh.render(screen.image(), scale, expected);
        ASSERT_EQ(grid.width(), expected.width());
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                ASSERT_EQ(grid.at(x, y), expected.at(x, y)) << "step " << step << ", cell " << x << "," << y;
    }
}

}  // namespace
