// The VGA model: default palette, mode switches, and the video BIOS's text in mode 13h.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/console.hpp"
#include "platform/pc/vga.hpp"
#include "platform/pc/vga_font.hpp"

using platform::Console;
using platform::Rgb;
using platform::vga;

namespace {

// Entries as published for the VGA BIOS's default palette, 6-bit DAC values scaled by
// 255 / 63 and rounded: one or more from each part of its layout.
TEST(VgaPalette, DefaultPaletteFollowsTheBiosLayout) {
    const struct {
        int index;
        Rgb colour;
    } cases[] = {
        {0, {0, 0, 0}},        {1, {0, 0, 170}},       {6, {170, 85, 0}},     {7, {170, 170, 170}},
        {8, {85, 85, 85}},     {14, {255, 255, 85}},   {15, {255, 255, 255}},  // EGA colours
        {16, {0, 0, 0}},       {23, {97, 97, 97}},     {31, {255, 255, 255}},  // greys
        {32, {0, 0, 255}},     {36, {255, 0, 255}},    {40, {255, 0, 0}},     {43, {255, 190, 0}},
        {44, {255, 255, 0}},   {48, {0, 255, 0}},      {52, {0, 255, 255}},   {53, {0, 190, 255}},
        {54, {0, 125, 255}},   {55, {0, 65, 255}},                            // high intensity, saturated
        {56, {125, 125, 255}}, {80, {182, 182, 255}},  {100, {182, 255, 255}},
        {104, {0, 0, 113}},    {128, {57, 57, 113}},   {152, {81, 81, 113}},  // medium intensity
        {176, {0, 0, 65}},     {200, {32, 32, 65}},    {247, {45, 49, 65}},   // low intensity
        {248, {0, 0, 0}},      {255, {0, 0, 0}},                              // blacks
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::VgaDefaultPalette[static_cast<std::size_t>(c.index)], c.colour) << "index " << c.index;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(platform::VgaDefaultDac[i][k], 63) << i;
    }
}

// Whether cell (col, row) of the frame shows glyph `ch` in `colour` on colour 0.
::testing::AssertionResult cellShows(int col, int row, std::uint8_t ch, std::uint8_t colour) {
    const auto& glyph = platform::VgaFont[ch];
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
            const std::uint8_t want = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) ? colour : 0;
            const std::uint8_t got = vga().pixel((col - 1) * 8 + dx, (row - 1) * 8 + dy);
            if (got != want)
                return ::testing::AssertionFailure() << "cell (" << col << ", " << row << ") pixel (" << dx << ", " << dy
                                                     << ") is " << int(got) << ", not " << int(want);
        }
    }
    const auto& cell = vga().textAt(col, row);
    if (!cell.drawn || cell.ch != ch || cell.colour != colour)
        return ::testing::AssertionFailure() << "text layer of (" << col << ", " << row << ") disagrees";
    return ::testing::AssertionSuccess();
}

Console& graphicsConsole() {
    Console& con = platform::console();
    con.reset();
    con.setVideoMode(platform::GraphicsMode);
    con.setDirectVideo(false);
    return con;
}

TEST(VgaText, CharactersReplaceTheirWholeCellInTheAttributesColour) {
    Console& con = graphicsConsole();
    vga().fillRect(0, 0, 320, 16, 77);  // the picture under the text is replaced, background too
    con.setTextAttr(15);
    con.gotoXY(1, 1);
    con.write("Wg");
    con.setTextAttr(14);
    con.write(std::string("\0\xDB", 2));  // zero is drawn as its (blank) glyph
    EXPECT_TRUE(cellShows(1, 1, 'W', 15));
    EXPECT_TRUE(cellShows(2, 1, 'g', 15));
    EXPECT_TRUE(cellShows(3, 1, 0, 14));
    EXPECT_TRUE(cellShows(4, 1, 0xDB, 14));
    EXPECT_EQ(vga().pixel(40, 0), 77);  // beyond the text nothing changed
    EXPECT_FALSE(vga().textAt(5, 1).drawn);
    con.reset();
}

TEST(VgaText, ControlBytesActAndOutputWrapsAtColumn40) {
    const struct {
        std::string bytes;
        int col, row;           // cursor afterwards
        int charCol, charRow;   // where the last printable byte stands
    } cases[] = {
        {"ab\rX", 2, 1, 1, 1},
        {"ab\nX", 4, 2, 3, 2},
        {"ab\bX", 3, 1, 2, 1},
        {"\b\bX", 2, 1, 1, 1},
        {"a\x07X", 3, 1, 2, 1},
        {std::string(40, 'a') + "X", 2, 2, 1, 2},
    };
    for (const auto& c : cases) {
        Console& con = graphicsConsole();
        con.setTextAttr(15);
        con.write(c.bytes);
        EXPECT_EQ(con.whereX(), c.col) << c.bytes;
        EXPECT_EQ(con.whereY(), c.row) << c.bytes;
        EXPECT_TRUE(cellShows(c.charCol, c.charRow, 'X', 15)) << c.bytes;
    }
    Console& con = graphicsConsole();
    con.gotoXY(41, 1);  // outside the 40 columns: ignored
    EXPECT_EQ(con.whereX(), 1);
    con.reset();
}

TEST(VgaText, LineFeedOnTheLastRowScrollsThePictureUp) {
    Console& con = graphicsConsole();
    con.setTextAttr(15);
    con.gotoXY(3, 25);
    con.write("Z");
    vga().setPixel(100, 199, 9);
    con.write("\n");
    EXPECT_EQ(con.whereY(), 25);
    EXPECT_TRUE(cellShows(3, 24, 'Z', 15));
    EXPECT_EQ(vga().pixel(100, 191), 9);
    EXPECT_EQ(vga().pixel(100, 199), 0);
    EXPECT_FALSE(vga().textAt(3, 25).drawn);
    con.reset();
}

TEST(VgaModes, ModeSwitchesClearTheFrameAndModeThreeWritesDirectlyAgain) {
    Console& con = graphicsConsole();
    con.write("text");
    vga().setPixel(5, 5, 40);
    con.setVideoMode(platform::GraphicsMode);
    EXPECT_EQ(vga().pixel(5, 5), 0);
    EXPECT_FALSE(vga().textAt(1, 1).drawn);

    con.setDirectVideo(false);
    con.write("x");
    con.setVideoMode(platform::TextMode);
    EXPECT_TRUE(con.directVideo());
    EXPECT_EQ(vga().mode(), platform::TextMode);
    EXPECT_FALSE(vga().textAt(1, 1).drawn);  // nothing of the picture remains
    con.write("abc");
    EXPECT_EQ(con.charAt(1, 1), 'a');
    for (int x = 0; x < 320; ++x) EXPECT_EQ(vga().pixel(x, 0), 0);

    // Direct writes in mode 13h draw nothing into the frame.
    con.setVideoMode(platform::GraphicsMode);
    con.write("abc");
    EXPECT_FALSE(vga().textAt(1, 1).drawn);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(vga().pixel(x, 3), 0);
    con.reset();
}

TEST(VgaModel, EveryChangeCountsAndPixelWritesOverTextForgetIt) {
    Console& con = graphicsConsole();
    con.write("AB");
    std::uint64_t before = vga().changes();
    auto changed = [&] {
        const bool grew = vga().changes() > before;
        before = vga().changes();
        return grew;
    };
    vga().setPixel(0, 0, 3);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(vga().textAt(1, 1).drawn);  // painted over
    EXPECT_TRUE(vga().textAt(2, 1).drawn);
    const std::uint8_t row[4] = {1, 2, 3, 4};
    vga().putRow(318, 10, row, 4);  // clipped at the right edge
    EXPECT_TRUE(changed());
    EXPECT_EQ(vga().pixel(319, 10), 2);
    vga().fillRect(-5, -5, 10, 10, 6);
    EXPECT_TRUE(changed());
    EXPECT_EQ(vga().pixel(4, 4), 6);
    con.write("C");
    EXPECT_TRUE(changed());
    con.setVideoMode(platform::TextMode);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    con.reset();
}

}  // namespace
