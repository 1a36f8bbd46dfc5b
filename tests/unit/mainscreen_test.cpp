// The main screen: the stored image cell by cell, and the list, counter and thumb that
// drawList puts on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue.hpp"
#include "mainscreen.hpp"
#include "mainscreen_image.hpp"
#include "platform/pc/console.hpp"

namespace {

using platform::console;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

std::string rowChars(const std::uint8_t* memory, int row) {
    std::string text;
    for (int col = 1; col <= platform::Columns; ++col) text += static_cast<char>(memory[platform::cellOffset(col, row)]);
    return text;
}

std::string rowChars(int row) { return rowChars(console().memory().data(), row); }

std::vector<std::uint8_t> rowAttrs(int row, int first = 1, int last = platform::Columns) {
    std::vector<std::uint8_t> attrs;
    for (int col = first; col <= last; ++col) attrs.push_back(console().attrAt(col, row));
    return attrs;
}

// A help bar written as it reads, key names in [brackets] (4Eh), the counter
// placeholder in {braces} (0Fh), everything else 4Fh.
struct MarkedRow {
    std::string chars;
    std::vector<std::uint8_t> attrs;
};

MarkedRow helpBar(const std::string& marked) {
    MarkedRow row;
    std::uint8_t attr = 0x4F;
    for (const char c : marked) {
        if (c == '[') attr = 0x4E;
        else if (c == '{') attr = 0x0F;
        else if (c == ']' || c == '}') attr = 0x4F;
        else {
            row.chars += c;
            row.attrs.push_back(attr);
        }
    }
    return row;
}

TEST(MainScreenImage, HoldsTheFrameHeadingsHelpBarsAndTrack) {
    const MarkedRow top = helpBar("[ ] [Up]/[Down]/[PgUp]/[PgDn]=Select  [Del]=Erase  [E]=Edit  [P]=Print List  [G]=Graphical Mode   ");
    const MarkedRow bottom =
        helpBar(" {xxxx/xxxx} [Enter]/[D]/[Backspace]=View/Edit/Erase Description  [R]=Reload  [ESC]=Quit    ");
    ASSERT_EQ(top.chars, "  Up/Down/PgUp/PgDn=Select  Del=Erase  E=Edit  P=Print List  G=Graphical Mode   ");
    ASSERT_EQ(bottom.chars.substr(11), "Enter/D/Backspace=View/Edit/Erase Description  R=Reload  ESC=Quit    ");

    const std::string line(1, '\xC4');
    const std::string headings = "\xDA" + line + "Filename" + repeat('\xC4', 5) + "Description" + repeat('\xC4', 19) +
                                 "Terrain" + repeat('\xC4', 3) + "Size" + repeat('\xC4', 17) + "DI" + line + "\xBF";
    const std::string listRow = "\xB3" + repeat(' ', 77) + "\xB1\xB3";
    const std::string frameBottom = "\xC0" + repeat('\xC4', 78) + "\xD9";
    const std::vector<std::uint8_t> blue(80, 0x1F);

    struct Expected {
        int firstRow, lastRow;
        std::string chars;
        std::vector<std::uint8_t> attrs;
    };
    const Expected rows[] = {
        {1, 1, top.chars, top.attrs},          {2, 2, headings, blue},
        {3, 23, listRow, blue},                {24, 24, frameBottom, blue},
        {25, 25, bottom.chars, bottom.attrs},
    };
    ASSERT_EQ(MainScreenImage.size(), 4000u);
    for (const Expected& e : rows) {
        ASSERT_EQ(e.chars.size(), 80u);
        ASSERT_EQ(e.attrs.size(), 80u);
        for (int row = e.firstRow; row <= e.lastRow; ++row) {
            EXPECT_EQ(rowChars(MainScreenImage.data(), row), e.chars) << "row " << row;
            std::vector<std::uint8_t> attrs;
            for (int col = 1; col <= 80; ++col) attrs.push_back(MainScreenImage[platform::cellOffset(col, row) + 1]);
            EXPECT_EQ(attrs, e.attrs) << "row " << row;
        }
    }
}

TEST(MainScreen, RestoreCopiesTheImageAndLeavesCursorAndColours) {
    console().reset();
    console().gotoXY(40, 12);
    console().setTextAttr(0x3A);
    restoreMainScreen();
    EXPECT_EQ(console().memory(), MainScreenImage);
    EXPECT_EQ(console().whereX(), 40);
    EXPECT_EQ(console().whereY(), 12);
    EXPECT_EQ(console().textAttr(), 0x3A);
}

MapEntry entry(const std::string& name, const std::string& description, TerrainCode terrain, SizeClass size,
               bool hasDescription = false, bool hasImage = false) {
    MapEntry e;
    e.name.assign(name);
    e.name.padTo(13);
    e.description.assign(description);
    e.description.padTo(31);
    e.terrain = terrain;
    e.sizeClass = size;
    e.hasDescription = hasDescription ? 1 : 0;
    e.hasImage = hasImage ? 1 : 0;
    return e;
}

// Counts the bells the text output rings.
class BellCounter : public platform::ConsoleStream {
public:
    void glyph(std::uint8_t, std::uint8_t) override {}
    void bell() override { ++bells; }
    void moved(int, int, int, int, bool) override {}
    void clearedToEndOfLine() override {}
    void clearedScreen() override {}
    void videoModeSet(int) override {}
    int bells = 0;
};

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetManagerState();
        console().reset();
        restoreMainScreen();
    }
    void TearDown() override { console().setStream(nullptr); }

    static void fill(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[sizeof "MAP-2147483648.PUD"];  // room for any int
            std::snprintf(name, sizeof name, "MAP%04d.PUD", i);
            catalogue.entries[static_cast<std::size_t>(i)] = entry(name, "Map number " + std::to_string(i), 1, 2);
        }
        catalogue.count = count;
        catalogue.top = 1;
        catalogue.selected = 1;
    }
    static std::string counter() { return rowChars(25).substr(1, 9); }
    static int thumbRow() {
        int found = 0;
        for (int row = 3; row <= 23; ++row) {
            const auto ch = console().charAt(79, row);
            EXPECT_TRUE(ch == 0xB1 || ch == 0xDB) << "row " << row;
            EXPECT_EQ(console().attrAt(79, row), 0x1F) << "row " << row;
            if (ch == 0xDB) {
                EXPECT_EQ(found, 0) << "a second thumb at row " << row;
                found = row;
            }
        }
        return found;
    }
};

// The frame around a list row and its scroll-bar cell: everything but columns 2-78.
std::string listRow(const std::string& cells, char track = '\xB1') { return "\xB3" + cells + track + "\xB3"; }

TEST_F(DrawListTest, FiveEntriesFillFiveRowsAndTheThumbFollowsTheHighlight) {
    fill(5);
    catalogue.entries[2].hasDescription = 1;
    catalogue.entries[3].hasImage = 1;
    catalogue.entries[4].hasDescription = catalogue.entries[4].hasImage = 1;
    const std::string marks[] = {"  ", "D ", " I", "DI", "  "};
    for (std::uint16_t selected = 1; selected <= 5; ++selected) {
        catalogue.selected = selected;
        drawList();  // over the previous drawing, as the loop does
        for (int i = 1; i <= 5; ++i) {
            const int row = i + 2;
            char name[16];
            std::snprintf(name, sizeof name, "MAP%04d.PUD  ", i);
            const std::string description = "Map number " + std::to_string(i) + repeat(' ', 19);
            const std::string cells = name + description + "Winter    96x96   " + repeat(' ', 13) + marks[i - 1];
            const char track = row == 3 + selected * 4 ? '\xDB' : '\xB1';
            EXPECT_EQ(rowChars(row), listRow(cells, track)) << "row " << row;
            const std::uint8_t attr = i == selected ? 0x4F : 0x1F;
            EXPECT_EQ(rowAttrs(row, 2, 78), std::vector<std::uint8_t>(77, attr)) << "row " << row;
            EXPECT_EQ(console().attrAt(1, row), 0x1F);
        }
        for (int row = 8; row <= 23; ++row) {
            EXPECT_EQ(rowChars(row).substr(0, 78), rowChars(MainScreenImage.data(), row).substr(0, 78)) << "row " << row;
            EXPECT_EQ(rowAttrs(row), std::vector<std::uint8_t>(80, 0x1F)) << "row " << row;
        }
        EXPECT_EQ(thumbRow(), 3 + selected * 4);
        EXPECT_EQ(counter(), "   " + std::to_string(selected) + "/   5");
        EXPECT_EQ(rowAttrs(25, 2, 10), std::vector<std::uint8_t>(9, 0x4F));
        EXPECT_EQ(console().whereX(), 79);
        EXPECT_EQ(console().whereY(), 3 + selected * 4) << "the cursor rests on the thumb";
        EXPECT_EQ(console().textAttr(), 0x1F);
    }
    for (const int row : {1, 2, 24})
        EXPECT_EQ(rowChars(row), rowChars(MainScreenImage.data(), row)) << "row " << row;
    EXPECT_EQ(rowChars(25).substr(10), rowChars(MainScreenImage.data(), 25).substr(10));
}

TEST_F(DrawListTest, ThousandEntriesCounterAndThumbAtBothEnds) {
    fill(1000);
    drawList();
    EXPECT_EQ(counter(), "   1/1000");
    EXPECT_EQ(thumbRow(), 3);
    EXPECT_EQ(rowChars(23).substr(1, 13), "MAP0021.PUD  ");

    catalogue.top = 980;
    catalogue.selected = 1000;
    drawList();
    EXPECT_EQ(counter(), "1000/1000");
    EXPECT_EQ(thumbRow(), 23);
    EXPECT_EQ(rowChars(3).substr(1, 13), "MAP0980.PUD  ");
    EXPECT_EQ(rowChars(23).substr(1, 13), "MAP1000.PUD  ");
    EXPECT_EQ(console().attrAt(2, 23), 0x4F);

    // 999 x 20 = 19980: 19980 div 1000 = 19, row 22; the thumb reaches row 3 only while
    // selected x 20 < count.
    catalogue.selected = 999;
    drawList();
    EXPECT_EQ(thumbRow(), 22);
    catalogue.top = 1;
    catalogue.selected = 49;
    drawList();
    EXPECT_EQ(thumbRow(), 3);
    catalogue.selected = 50;
    drawList();
    EXPECT_EQ(thumbRow(), 4);
}

TEST_F(DrawListTest, SingleEntryPutsTheThumbAtTheBottom) {
    fill(1);
    drawList();
    EXPECT_EQ(thumbRow(), 23);
    EXPECT_EQ(counter(), "   1/   1");
}

TEST_F(DrawListTest, DescriptionBytesActThroughTheTextOutputOnTheirOwnRow) {
    const std::string padded = "\xB3" "MAP1.PUD     ";
    const struct {
        std::string description;  // 31 bytes
        std::string row;          // the whole row as drawn, thumb in column 79 left out
        int bells;
    } cases[] = {
        // Bell: nothing shown, no column taken; backspace: one column back; zero: a
        // blank cell; a line feed: its glyph in place. The row moves left by the two
        // columns bell and backspace took back.
        {std::string("Bell\x07" "BS\b! NUL\0 LF\n+", 19) + repeat(' ', 12),
         padded + "BellB! NUL" + std::string(1, '\0') + " LF\n+" + repeat(' ', 12) + "Forest    32x32   " +
             repeat(' ', 16) + "DI",
         1},
        // Carriage return: back to column 1; the text written there overwrites the name,
        // and the frame cell of column 1 stays the frame's.
        {"\rNEW" + repeat(' ', 27), "\xB3" "EW" + repeat(' ', 27) + "Forest    32x32   " + repeat(' ', 28) + "DI", 0},
        // Backspace at column 1 stays there.
        {"\r\b\bAB" + repeat(' ', 26), "\xB3" "B" + repeat(' ', 26) + "Forest    32x32   " + repeat(' ', 30) + "DI", 0},
        // Line feeds only: every one shown, the row keeps its columns.
        {repeat('\n', 31), padded + repeat('\n', 31) + "Forest    32x32   " + repeat(' ', 13) + "DI", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.description));
        ASSERT_EQ(c.description.size(), 31u);
        ASSERT_EQ(c.row.size(), 78u);
        resetManagerState();
        restoreMainScreen();
        MapEntry e = entry("MAP1.PUD", "", 0, 0, true, true);
        for (std::size_t k = 0; k < 31; ++k) e.description.chars[k] = c.description[k];
        catalogue.entries[1] = e;
        catalogue.entries[2] = entry("MAP2.PUD", "Second", 0, 0);
        catalogue.count = 2;
        catalogue.top = catalogue.selected = 1;
        BellCounter bells;
        console().setStream(&bells);
        drawList();
        console().setStream(nullptr);
        EXPECT_EQ(rowChars(3).substr(0, 78), c.row);
        EXPECT_EQ(rowAttrs(3, 2, 78), std::vector<std::uint8_t>(77, 0x4F));
        EXPECT_EQ(console().attrAt(1, 3), 0x1F);
        EXPECT_EQ(rowChars(4).substr(0, 30), "\xB3" "MAP2.PUD     Second          ");
        EXPECT_EQ(rowAttrs(4, 2, 78), std::vector<std::uint8_t>(77, 0x1F));
        EXPECT_EQ(rowChars(5), rowChars(MainScreenImage.data(), 5));
        EXPECT_EQ(bells.bells, c.bells);
    }
}

TEST_F(DrawListTest, LineFeedsOnTheLastRowLeaveFrameAndHelpBarAlone) {
    fill(21);
    MapEntry& last = catalogue.entries[21];
    for (std::size_t k = 0; k < 31; k += 3) last.description.chars[k] = '\n';
    last.hasDescription = last.hasImage = 1;
    catalogue.selected = 21;
    drawList();
    for (const int row : {1, 2, 24})
        EXPECT_EQ(rowChars(row), rowChars(MainScreenImage.data(), row)) << "row " << row;
    EXPECT_EQ(rowChars(25).substr(10), rowChars(MainScreenImage.data(), 25).substr(10));
    EXPECT_EQ(rowChars(3).substr(1, 13), "MAP0001.PUD  ") << "nothing scrolled";
    EXPECT_EQ(rowChars(23).substr(1, 13), "MAP0021.PUD  ");
    EXPECT_EQ(rowChars(23).substr(76, 2), "DI");
    EXPECT_EQ(thumbRow(), 23);
}

TEST_F(DrawListTest, UnknownTerrainAndSizeKeepTheMarksInTheirColumns) {
    catalogue.entries[1] = entry("ODD.PUD", "Odd one", 4, NoSizeClass, true, false);
    catalogue.entries[2] = entry("WILD.PUD", "Wild one", 255, 3, false, true);
    catalogue.count = 2;
    catalogue.top = catalogue.selected = 1;
    drawList();
    EXPECT_EQ(rowChars(3).substr(0, 78),
              "\xB3" "ODD.PUD      Odd one" + repeat(' ', 24) + "Unknown   ??      " + repeat(' ', 13) + "D ");
    EXPECT_EQ(rowChars(4).substr(0, 78),
              "\xB3" "WILD.PUD     Wild one" + repeat(' ', 23) + "Unknown   128x128 " + repeat(' ', 13) + " I");
}

}  // namespace
