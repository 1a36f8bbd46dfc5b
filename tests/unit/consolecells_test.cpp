// The PC text screen and the mode 13h picture as Windows console cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/pc/vga.hpp"
#include "platform/presentation/console/consolecells.hpp"
#include "platform/presentation/console/consolepicture.hpp"

namespace {

using namespace platform;
using namespace platform::console_attr;

constexpr std::uint16_t White = ForegroundRed | ForegroundGreen | ForegroundBlue;

TEST(ConsoleCells, PcAttributesBecomeConsoleColours) {
    const struct {
        std::uint8_t pc;
        std::uint16_t console;
        const char* what;
    } cases[] = {
        {0x07, White, "light grey on black, the normal attribute"},
        {0x01, ForegroundBlue, "blue is bit 0 on both"},
        {0x04, ForegroundRed, "red is bit 2 on both"},
        {0x06, ForegroundRed | ForegroundGreen, "brown: red and green"},
        {0x1E, ForegroundRed | ForegroundGreen | ForegroundIntensity | BackgroundBlue, "yellow on blue"},
        {0x4F, White | ForegroundIntensity | BackgroundRed, "bright white on red"},
        {0x70, BackgroundRed | BackgroundGreen | BackgroundBlue, "black on light grey, the selection"},
        {0x20, BackgroundGreen, "green background"},
        {0x87, White | BackgroundIntensity, "blink: a bright black background"},
        {0xFF, 0x00FF, "bright white on bright white"},
        {0x00, 0, "black on black"},
    };
    for (const auto& c : cases) EXPECT_EQ(consoleAttributes(c.pc), c.console) << c.what;
}

TEST(ConsoleCells, GlyphsAreTheCodePageAsUnicode) {
    const struct {
        std::uint8_t ch;
        char16_t unicode;
    } cases[] = {
        {'A', u'A'},          {0x00, u' '},         {0x01, u'\u263A'},  // control codes show their pictures
        {0x1B, u'\u2190'},    {0x7F, u'\u2302'},    {0xC9, u'\u2554'},  // the frame's double-line corner
        {0xCD, u'\u2550'},    {0xB3, u'\u2502'},    {0xDB, u'\u2588'},
        {0x81, u'\u00FC'},    {0xE1, u'\u00DF'},    {0xFF, u'\u00A0'},
    };
    for (const auto& c : cases) EXPECT_EQ(consoleCell(c.ch, 0x07).ch, c.unicode) << "code " << int{c.ch};
}

TEST(ConsoleCells, TheScreenIsLaidOutRowByRow) {
    TextMemory screen{};
    fillBlank(screen, 0, TextBytes, 0x07);
    screen[cellOffset(1, 1)] = 0xC9;
    screen[cellOffset(1, 1) + 1] = 0x1F;
    screen[cellOffset(80, 1)] = 'x';
    screen[cellOffset(1, 2)] = 'y';
    screen[cellOffset(80, 25)] = 'z';
    screen[cellOffset(80, 25) + 1] = 0x70;
    ConsoleCells cells;
    textScreenCells(screen, cells);
    EXPECT_EQ(cells[0], (ConsoleCell{u'\u2554', consoleAttributes(0x1F)}));
    EXPECT_EQ(cells[79].ch, u'x');
    EXPECT_EQ(cells[80].ch, u'y');
    EXPECT_EQ(cells[1999], (ConsoleCell{u'z', consoleAttributes(0x70)}));
    EXPECT_EQ(cells[1000], (ConsoleCell{u' ', White}));
}

TEST(ConsoleCells, TooSmallNoticeFillsTheWindowsPartOfTheCells) {
    // Read back within the window, row by row, the rows give the terminal's message in
    // full; nothing stands outside the window, and what the cells held before is gone.
    for (const int width : {20, 45, 60, 79, 80})
        for (const int height : {4, 20, 24}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            ConsoleCells cells;
            cells.fill(ConsoleCell{u'x', consoleAttributes(0x1F)});
            tooSmallCells(width, height, cells);
            const auto at = [&](int col, int row) { return cells[static_cast<std::size_t>(row * Columns + col)]; };
            for (int row = 0; row < Rows; ++row)
                for (int col = 0; col < Columns; ++col) {
                    EXPECT_EQ(at(col, row).attributes, White);
                    if (row >= height || col >= width) {
                        EXPECT_EQ(at(col, row).ch, u' ') << "outside at " << col + 1 << "," << row + 1;
                    }
                }
            std::string words;
            for (int row = 0; row < height; ++row) {
                std::string line;
                for (int col = 0; col < width; ++col) line += static_cast<char>(at(col, row).ch);
                line.erase(0, line.find_first_not_of(' '));
                line.erase(line.find_last_not_of(' ') + 1);
                if (!line.empty()) words += (words.empty() ? "" : " ") + line;
            }
            const std::string size = std::to_string(width) + " x " + std::to_string(height);
            EXPECT_EQ(words, "Quorlan needs a terminal of at least 80 x 25; this one is " + size + ".");
        }
}

// A mode 13h screen of the default palette, colour 0 everywhere until painted.
struct Picture {
    Frame pixels{};
    GraphicsText text{};
    GraphicsImage image() const { return {pixels.data(), &VgaDefaultPalette, &text}; }
    void fill(int x, int y, int width, int height, std::uint8_t colour) {
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i) pixels[static_cast<std::size_t>(j * FrameWidth + i)] = colour;
    }
    ConsoleCells cells() const {
        ConsoleCells out;
        pictureCells(image(), out);
        return out;
    }
};

// Default palette entries 0..15 are the text colours themselves.
constexpr std::uint8_t Blue = 1, Green = 2, Red = 4, Yellow = 14;

TEST(ConsolePicture, EachCellShowsItsTwoHalvesInTheirCommonestColours) {
    const struct {
        const char* what;
        int x, y, width, height;  // a patch of red over black, in pixels
        int cell;                 // the console cell looked at
        ConsoleCell expected;
        int painted;  // cells other than black on black
    } cases[] = {
        {"whole cell: a blank in the colour", 4, 8, 4, 8, 81, {u' ', consoleColours(Red, Red)}, 1},
        {"upper half only", 4, 8, 4, 4, 81, {u'\u2580', consoleColours(Red, 0)}, 1},
        {"lower half only", 4, 12, 4, 4, 81, {u'\u2580', consoleColours(0, Red)}, 1},
        {"9 of 16 pixels take the half", 4, 8, 3, 3, 81, {u'\u2580', consoleColours(Red, 0)}, 1},
        {"6 of 16 do not", 5, 8, 3, 2, 81, {u' ', consoleColours(0, 0)}, 0},
        {"8 of 16: the colour met first, black at the top left", 6, 8, 2, 4, 81, {u' ', consoleColours(0, 0)}, 0},
        {"8 of 16: red met first", 4, 8, 2, 4, 81, {u'\u2580', consoleColours(Red, 0)}, 1},
        {"across two cells' halves", 6, 10, 4, 4, 81, {u' ', consoleColours(0, 0)}, 0},
        {"the last cell of the screen", 316, 196, 4, 4, 1999, {u'\u2580', consoleColours(0, Red)}, 1},
    };
    for (const auto& c : cases) {
        Picture p;
        p.fill(c.x, c.y, c.width, c.height, Red);
        const ConsoleCells cells = p.cells();
        EXPECT_EQ(cells[static_cast<std::size_t>(c.cell)], c.expected) << c.what;
        EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const ConsoleCell& k) { return k.attributes != 0; }),
                  c.painted)
            << c.what;
    }
}

TEST(ConsolePicture, PaletteColoursBecomeTheNearestConsoleColours) {
    const struct {
        std::uint8_t index;
        int colour;
    } cases[] = {
        {Blue, Blue}, {Yellow, Yellow}, {15, 15},
        {40, Red},   // FF0000h: red AA0000h is nearer than bright red FF5555h
        {32, Blue},  // 0000FFh
        {20, 8},     // grey 393939h: dark grey 555555h
        {28, 7},     // grey B6B6B6h: light grey AAAAAAh
        {45, 14},    // BEFF00h: yellow FFFF55h
    };
    for (const auto& c : cases) {
        Picture p;
        p.fill(0, 0, FrameWidth, FrameHeight, c.index);
        EXPECT_EQ(p.cells()[500], (ConsoleCell{u' ', consoleColours(c.colour, c.colour)})) << "palette " << int{c.index};
    }
}

TEST(ConsolePicture, TextCellsAreCharactersFollowedByBlanks) {
    Picture p;
    p.fill(0, 0, FrameWidth, FrameHeight, Green);
    // "Hi" in yellow at text cells (3, 2) and (4, 2): console cells 4..7 of row 2.
    p.text[static_cast<std::size_t>(graphicsCellIndex(3, 2))] = {'H', Yellow, true};
    p.text[static_cast<std::size_t>(graphicsCellIndex(4, 2))] = {0x82, Yellow, true};
    const ConsoleCells cells = p.cells();
    const std::uint16_t text = consoleColours(Yellow, 0), blank = consoleColours(0, 0);
    EXPECT_EQ(cells[80 + 3], (ConsoleCell{u' ', consoleColours(Green, Green)})) << "the picture before the text";
    EXPECT_EQ(cells[80 + 4], (ConsoleCell{u'H', text}));
    EXPECT_EQ(cells[80 + 5], (ConsoleCell{u'\u00E9', text}));
    EXPECT_EQ(cells[80 + 6], (ConsoleCell{u' ', blank}));
    EXPECT_EQ(cells[80 + 7], (ConsoleCell{u' ', blank}));
    EXPECT_EQ(cells[80 + 8], (ConsoleCell{u' ', consoleColours(Green, Green)})) << "the picture after the text";
}

}  // namespace
